// Sheets drawn as the pages of a PDF document with cairo: in the
// fixed-pitch font, and for what it lacks, the fonts fontconfig falls back
// on (pdf_fonts.h), each group shaped with HarfBuzz into its own cells.

#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bidi.h"
#include "characters.h"
#include "pdf_canvas.h"
#include "pdf_fonts.h"
#include "pdf_page_groups.h"

namespace {

using Buffer = Owned<hb_buffer_t, hb_buffer_destroy>;
using ScaledFont = Owned<cairo_scaled_font_t, cairo_scaled_font_destroy>;
using FontOptions = Owned<cairo_font_options_t, cairo_font_options_destroy>;
using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;
using Context = Owned<cairo_t, cairo_destroy>;

// The font's own outlines and advances: hinting would move glyphs off the
// columns they are placed in.
FontOptions unhinted_options() {
  FontOptions options(cairo_font_options_create());
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  return options;
}

std::string cairo_failure(const std::string& what, cairo_status_t status) {
  return what + ": " + cairo_status_to_string(status);
}

// `title` as the UTF-8 a PDF's metadata must be: a name that is not UTF-8
// (a Latin-1 one, say) gets a replacement character for each broken
// sequence.
std::string utf8_title(std::string_view title) {
  CharacterDecoder decoder(CharacterSet::utf8);
  std::u32string characters;
  decoder.decode(reinterpret_cast<const unsigned char*>(title.data()), title.size(), characters);
  decoder.finish(characters);
  return utf8_of(characters);
}

// How one group of a cell is drawn: glyphs of one font, placed in ems
// from the left of their advance and from the baseline, and the run it
// goes in on its own.
struct DrawnGroup {
  std::size_t run = 0;
  // The font, the widest its em may be to fit the cells (in steps of 1/64),
  // and the glyphs' advance, in ems, as their places are.
  std::size_t font = 0;
  int width_steps = 0;
  double advance = 0;
  struct Glyph {
    unsigned long index;
    double x;
    double y;
  };
  std::vector<Glyph> glyphs;
};

// The glyphs of one font at one width on a sheet, shown in one call with
// their text. Kept from sheet to sheet, so that a sheet needs no new memory.
struct Run {
  std::size_t font;
  int width_steps;  // the width of its em, in steps of 1/64 of the em a font is given
  ScaledFont scaled;
  std::string text;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  // The font's blank, and its advance: a word's text spans its cells
  // exactly from one at either end of its glyphs.
  unsigned long edge_glyph;
  double edge_advance;
};

// How a cell's group is shaped: in the direction it reads in, and with the
// groups before and after it in the line's order when its letters join
// theirs.
struct Shaping {
  bool right_to_left = false;
  std::u32string_view before;
  std::u32string_view after;
};

// A word of a row: adjacent cells drawn in one font at one level, its em
// as narrow as its widest group needs.
struct Word {
  std::size_t begin;
  std::size_t end;
  std::size_t font;
  int width_steps;
  std::uint8_t level;
  // Each cell one glyph of the fixed-pitch font and one character, struck
  // once: its glyphs carry their own text, as a row of plain text does.
  bool plain;
  bool drawn = false;
};

// The steps a fallback font's em may be narrowed by to fit a group in its
// cells: few, so that a sheet has few runs.
constexpr int width_steps = 64;
// Groups whose drawing is remembered, at most: a file of endless new
// combinations never makes the memory grow.
constexpr std::size_t remembered_groups = 4096;
// A glyph not looked up yet.
constexpr unsigned long unknown_glyph = ~0ul;

std::array<unsigned long, 256> unknown_glyphs() {
  std::array<unsigned long, 256> glyphs{};
  glyphs.fill(unknown_glyph);
  return glyphs;
}

class PdfCanvas : public PdfSheets {
 public:
  PdfCanvas(ByteSink& output, PdfFonts fonts)
      : blanking_(output), fonts_(std::move(fonts)), buffer_(hb_buffer_create()) {}
  ~PdfCanvas() override {
    // A document given up part-way is never finished: nothing more is written.
    context_.reset();
    if (surface_ != nullptr && !finished_) {
      abandoned_ = true;
      cairo_surface_finish(surface_.get());
    }
  }

  bool start(const Media& media, const SheetOptions& sheet_options, std::string_view title,
             std::string& failure) {
    const Font& primary = fonts_.primary();
    const std::string name = primary.file();
    const FontOptions options = unhinted_options();
    cairo_matrix_t unit;
    cairo_matrix_init_identity(&unit);
    const ScaledFont probe(
        cairo_scaled_font_create(primary.face.get(), &unit, &unit, options.get()));
    cairo_text_extents_t extents{};
    cairo_scaled_font_text_extents(probe.get(), "0", &extents);
    if (const cairo_status_t status = cairo_scaled_font_status(probe.get());
        status != CAIRO_STATUS_SUCCESS) {
      failure = cairo_failure("cannot load the font " + name, status);
      return false;
    }
    if (!(extents.x_advance > 0)) {
      failure = "cannot load the font " + name + ": its glyphs have no width";
      return false;
    }
    const std::optional<SheetGeometry> geometry =
        sheet_geometry(media, extents.x_advance, sheet_options);
    if (!geometry) {
      failure = sheet_geometry(media, extents.x_advance)
                    ? "cannot make the PDF document: the saved page margins leave no room on the "
                      "paper"
                    : "cannot make the PDF document: the paper has no printable area";
      return false;
    }
    geometry_ = *geometry;
    // The rule as the font draws its own, else as most fonts do.
    const FT_Face face = primary.metrics.get();
    const double em = primary.units_per_em;
    underline_thickness_ = face->underline_thickness > 0
                               ? face->underline_thickness / em * geometry_.font_size
                               : geometry_.font_size / 16;
    underline_below_ = face->underline_thickness > 0
                           ? -face->underline_position / em * geometry_.font_size
                           : geometry_.font_size / 10;
    // Well under the pitch, so that the strikes read as one glyph, as a
    // line printer's do, and text readers take the second for the first.
    bold_offset_ = geometry_.column_width / 12;
    surface_.reset(cairo_pdf_surface_create_for_stream(write_to_output, this, geometry_.width,
                                                       geometry_.height));
    cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_TITLE,
                                   utf8_title(title).c_str());
    context_.reset(cairo_create(surface_.get()));
    if (geometry_.half_turn) {
      // Every page upside down: the transformation outlasts each page's end.
      cairo_translate(context_.get(), geometry_.width, geometry_.height);
      cairo_rotate(context_.get(), std::numbers::pi);
    }
    options_ = unhinted_options();
    run_of(0, width_steps);
    return healthy(failure);
  }

  bool print_sheet(const Sheet& sheet) override {
    for (Run& run : runs_) clear(run);
    current_run_ = 0;
    rules_.clear();
    for (std::size_t line = 0; line < sheet.size(); ++line) {
      const double baseline =
          geometry_.top + static_cast<double>(line) * geometry_.line_height + geometry_.baseline;
      draw_row(sheet[line], baseline);
      for (std::size_t column = 0; column < sheet[line].size(); ++column) {
        const Cell& cell = sheet[line][column];
        if (cell.blank() && cell.struck.empty()) continue;
        // A covered cell's own text is drawn in the one column it has.
        const int columns = std::max<int>(cell.width, 1);
        const double left = geometry_.left + static_cast<double>(column) * geometry_.column_width;
        for (const std::u32string& struck : cell.struck) {
          draw_struck(struck, columns, left, baseline);
        }
        if (cell.underline) {
          rules_.push_back({left, baseline + underline_below_ - underline_thickness_ / 2,
                            columns * geometry_.column_width});
        }
      }
    }
    show(runs_[current_run_]);
    cairo_t* const context = context_.get();
    for (const Rule& rule : rules_) {
      cairo_rectangle(context, rule.left, rule.top, rule.width, underline_thickness_);
    }
    if (!rules_.empty()) cairo_fill(context);
    cairo_show_page(context);
    std::string failure;
    if (healthy(failure)) return true;
    failure_ = failure;
    return false;
  }

  bool finish() override {
    context_.reset();
    finished_ = true;
    cairo_surface_finish(surface_.get());
    // What the output refuses leaves the failure empty: the output's own.
    return healthy(failure_) && blanking_.flush();
  }

  std::string failure() const override { return failure_; }

 private:
  struct Rule {
    double left;
    double top;
    double width;
  };

  static cairo_status_t write_to_output(void* closure, const unsigned char* bytes,
                                        unsigned int count) {
    auto* canvas = static_cast<PdfCanvas*>(closure);
    if (canvas->abandoned_ || canvas->output_failed_) return CAIRO_STATUS_WRITE_ERROR;
    if (canvas->blanking_.write(bytes, count)) return CAIRO_STATUS_SUCCESS;
    canvas->output_failed_ = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }

  // The groups of one row, word by word in the order the row reads in, so
  // that its text is copied out in that order whichever font drew it.
  void draw_row(const std::vector<Cell>& row, double baseline) {
    words_.clear();
    for (std::size_t column = 0; column < row.size(); ++column) {
      const Cell& cell = row[column];
      if (cell.blank()) continue;
      const int columns = std::max<int>(cell.width, 1);
      const Shaping shaping = shaping_of(row, column);
      std::size_t font = 0;
      int steps = width_steps;
      const bool plain = !cell.bold && plain_glyph(cell.text, columns, shaping) != 0;
      if (!plain) {
        const DrawnGroup& drawn = drawing_of(cell.text, columns, shaping, cell.bold);
        font = drawn.font;
        steps = drawn.width_steps;
      }
      Word* const last = words_.empty() ? nullptr : &words_.back();
      if (last != nullptr && last->font == font && last->level == cell.level &&
          (last->end == column ||
           (plain && last->plain && spaces_between(row, last->end, column, cell.level)))) {
        last->end = column + static_cast<std::size_t>(columns);
        last->width_steps = std::min(last->width_steps, steps);
        last->plain = last->plain && plain;
      } else {
        words_.push_back(
            {column, column + static_cast<std::size_t>(columns), font, steps, cell.level, plain});
      }
    }
    // The cells' levels in the order they stand give back the order the
    // row reads in; each word goes where its first cell comes in it.
    cell_levels_.clear();
    word_at_.assign(row.size(), no_word);
    for (const Cell& cell : row) cell_levels_.push_back(cell.level);
    for (std::size_t word = 0; word < words_.size(); ++word) {
      std::fill(word_at_.begin() + static_cast<std::ptrdiff_t>(words_[word].begin),
                word_at_.begin() + static_cast<std::ptrdiff_t>(words_[word].end), word);
    }
    visual_order(cell_levels_, reading_order_);
    for (const std::size_t column : reading_order_) {
      const std::size_t word = word_at_[column];
      if (word == no_word || words_[word].drawn) continue;
      words_[word].drawn = true;
      draw_word(row, words_[word], baseline);
    }
  }

  // Whether the cells from `from` to `to` are blank at `level`, so that the
  // plain word before them and the one after go on as one, the blanks drawn
  // as the fixed-pitch font's spaces: the line's glyphs then each advance as
  // the font has them, and its text goes out as a string of the font's,
  // where gaps would need a move each (a few bytes a word, at the printer
  // too), and a copy of the text has its spaces.
  bool spaces_between(const std::vector<Cell>& row, std::size_t from, std::size_t to,
                      std::uint8_t level) {
    if (glyph_of(U' ') == 0) return false;
    for (std::size_t column = from; column < to; ++column) {
      const Cell& cell = row[column];
      if (!cell.blank() || !cell.struck.empty() || cell.width != 1 || cell.level != level) {
        return false;
      }
    }
    return true;
  }

  // The fixed-pitch font's one glyph for a group that needs no shaping;
  // 0 for any other.
  unsigned long plain_glyph(const std::u32string& group, int columns, const Shaping& shaping) {
    if (group.size() != 1 || columns != 1 || shaping.right_to_left || joins_neighbours(group[0])) {
      return 0;
    }
    return glyph_of(group[0]);
  }

  // A plain word's glyphs each carry their character; any other word's
  // glyphs carry its text as one, spanning its cells, in the order they
  // stand (which text readers put back in the order a right-to-left word
  // reads in), so that it is copied out as one word.
  void draw_word(const std::vector<Cell>& row, const Word& word, double baseline) {
    Run& run = switch_to(run_of(word.font, word.width_steps));
    const std::size_t text_before = run.text.size();
    const std::size_t glyphs_before = run.glyphs.size();
    const double word_left =
        geometry_.left + static_cast<double>(word.begin) * geometry_.column_width;
    // The fixed-pitch font's glyphs fill their cells already.
    const bool edges = !word.plain && word.font != 0 && run.edge_glyph != 0;
    if (edges) {
      run.glyphs.push_back({run.edge_glyph, word_left, baseline});
    }
    for (std::size_t column = word.begin; column < word.end; ++column) {
      const Cell& cell = row[column];
      const double left = geometry_.left + static_cast<double>(column) * geometry_.column_width;
      if (cell.blank()) {
        // Only a plain word holds blanks: those between its glyphs.
        if (word.plain) {
          run.text += ' ';
          run.glyphs.push_back({glyph_of(U' '), left, baseline});
          run.clusters.push_back({1, 1});
        }
        continue;
      }
      const int columns = std::max<int>(cell.width, 1);
      const Shaping shaping = shaping_of(row, column);
      if (word.plain) {
        const std::size_t before = run.text.size();
        append_utf8(cell.text[0], run.text);
        run.glyphs.push_back({plain_glyph(cell.text, columns, shaping), left, baseline});
        run.clusters.push_back({static_cast<int>(run.text.size() - before), 1});
        continue;
      }
      for (const char32_t character : cell.text) append_utf8(character, run.text);
      const DrawnGroup& drawn = drawing_of(cell.text, columns, shaping, cell.bold);
      for (int strike = 0; strike < (cell.bold ? 2 : 1); ++strike) {
        place(drawn, columns, run, left + (strike == 0 ? 0 : bold_offset_), baseline);
      }
    }
    if (word.plain) return;
    if (edges) {
      const double right = geometry_.left + static_cast<double>(word.end) * geometry_.column_width;
      run.glyphs.push_back({run.edge_glyph, right - run.edge_advance, baseline});
    }
    run.clusters.push_back({static_cast<int>(run.text.size() - text_before),
                            static_cast<int>(run.glyphs.size() - glyphs_before)});
  }

  // How the group at `column` of `row` is shaped: right to left at an odd
  // level; its neighbours in the line's order when its letters join.
  static Shaping shaping_of(const std::vector<Cell>& row, std::size_t column) {
    const Cell& cell = row[column];
    Shaping shaping;
    shaping.right_to_left = cell.level % 2 == 1;
    if (cell.blank() || !joins_neighbours(cell.text[0])) return shaping;
    const auto text_at = [&](std::size_t at) -> std::u32string_view {
      if (at >= row.size() || row[at].level != cell.level) return {};
      return row[at].text;
    };
    const std::u32string_view left = column > 0 ? text_at(column - 1) : std::u32string_view();
    const std::u32string_view right = text_at(column + 1);
    // Only whether each neighbour joins this letter counts (the one before
    // joins what follows it, its left in the letters' own terms; the one
    // after what precedes it), so a tatweel, which joins both, stands for
    // it: a letter has a few drawings, not one for each pair of neighbours.
    const auto joins = [](std::u32string_view group, FriBidiJoiningType side) {
      return !group.empty() && (fribidi_get_joining_type(group[0]) & side) != 0;
    };
    static constexpr char32_t tatweel[] = {U'\u0640'};
    const std::u32string_view joiner(tatweel, 1);
    if (joins(shaping.right_to_left ? right : left, FRIBIDI_MASK_JOINS_LEFT)) {
      shaping.before = joiner;
    }
    if (joins(shaping.right_to_left ? left : right, FRIBIDI_MASK_JOINS_RIGHT)) {
      shaping.after = joiner;
    }
    return shaping;
  }

  // The glyphs of `run` go next: those of the run before are shown first,
  // so that the page's text comes in the order it is drawn in.
  Run& switch_to(std::size_t run) {
    if (run != current_run_) {
      show(runs_[current_run_]);
      current_run_ = run;
    }
    return runs_[run];
  }

  void show(Run& run) {
    if (run.glyphs.empty()) return;
    cairo_t* const context = context_.get();
    cairo_set_scaled_font(context, run.scaled.get());
    cairo_show_text_glyphs(context, run.text.data(), static_cast<int>(run.text.size()),
                           run.glyphs.data(), static_cast<int>(run.glyphs.size()),
                           run.clusters.data(), static_cast<int>(run.clusters.size()),
                           cairo_text_cluster_flags_t{});
    clear(run);
  }

  static void clear(Run& run) {
    run.text.clear();
    run.glyphs.clear();
    run.clusters.clear();
  }

  // `group`, struck over a cell, in its `columns` cells from `left`, with
  // its text.
  void draw_struck(const std::u32string& group, int columns, double left, double baseline) {
    if (group.size() == 1 && columns == 1) {
      // Plain text: one glyph of the fixed-pitch font a character.
      if (const unsigned long glyph = glyph_of(group[0]); glyph != 0) {
        Run& run = switch_to(0);
        const std::size_t before = run.text.size();
        append_utf8(group[0], run.text);
        run.glyphs.push_back({glyph, left, baseline});
        run.clusters.push_back({static_cast<int>(run.text.size() - before), 1});
        return;
      }
    }
    const DrawnGroup& drawn = drawing_of(group, columns, {}, false);
    Run& run = switch_to(drawn.run);
    const std::size_t before = run.text.size();
    for (const char32_t character : group) append_utf8(character, run.text);
    place(drawn, columns, run, left, baseline);
    run.clusters.push_back(
        {static_cast<int>(run.text.size() - before), static_cast<int>(drawn.glyphs.size())});
  }

  // The width of the em of `font` at the full width of a run.
  double em_width_of(std::size_t font) const {
    return font == 0 ? geometry_.font_width : geometry_.font_size;
  }

  // The glyphs of `drawn` in `run`, at the width of its em, centred in
  // `columns` cells from `left`.
  void place(const DrawnGroup& drawn, int columns, Run& run, double left, double baseline) {
    const double x_scale = em_width_of(run.font) * run.width_steps / width_steps;
    const double indent = (columns * geometry_.column_width - drawn.advance * x_scale) / 2;
    for (const DrawnGroup::Glyph& glyph : drawn.glyphs) {
      run.glyphs.push_back({glyph.index, left + indent + glyph.x * x_scale,
                            baseline + glyph.y * geometry_.font_size});
    }
  }

  // The fixed-pitch font's glyph for `character`, 0 when it has none.
  // Looked up once for each character.
  unsigned long glyph_of(char32_t character) {
    if (character < std::size(first_glyphs_) && first_glyphs_[character] != unknown_glyph) {
      return first_glyphs_[character];
    }
    if (const auto known = glyphs_of_.find(character); known != glyphs_of_.end()) {
      return known->second;
    }
    const unsigned long glyph = FT_Get_Char_Index(fonts_.primary().metrics.get(), character);
    if (character < std::size(first_glyphs_)) {
      first_glyphs_[character] = glyph;
    } else {
      if (glyphs_of_.size() >= remembered_groups) glyphs_of_.clear();
      glyphs_of_.emplace(character, glyph);
    }
    return glyph;
  }

  // How `group` is drawn in `columns` cells: shaped in the first font that
  // has every character of it, as `how` says, at the height of the
  // fixed-pitch font, narrowed to fit its cells and centred in them; a font
  // of the style asked for, or bold for a group struck `bold`, first.
  // Worked out once.
  const DrawnGroup& drawing_of(const std::u32string& group, int columns, const Shaping& how,
                               bool bold) {
    std::u32string key = group;
    key.push_back(static_cast<char32_t>(columns));
    key.push_back(bold ? 1 : 0);
    if (how.right_to_left || !how.before.empty() || !how.after.empty()) {
      key.push_back(how.right_to_left ? key_rtl : key_ltr);
      key.append(how.before).push_back(key_rtl);
      key.append(how.after);
    }
    if (const auto known = drawings_.find(key); known != drawings_.end()) return known->second;
    if (drawings_.size() >= remembered_groups) drawings_.clear();

    const double cells = columns * geometry_.column_width;
    const std::optional<std::size_t> font = fonts_.font_for(group, bold);
    DrawnGroup drawn;
    double advance = 0;  // in ems, as the glyphs' places
    const Font& shaping = fonts_.font(font.value_or(0));
    if (font) {
      hb_buffer_t* const buffer = buffer_.get();
      hb_buffer_clear_contents(buffer);
      // Letters that join take their forms from the letters either side.
      std::u32string& text = shaped_text_;
      text.assign(how.before).append(group).append(how.after);
      hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()),
                          static_cast<int>(text.size()),
                          static_cast<unsigned int>(how.before.size()),
                          static_cast<int>(group.size()));
      // Right to left, a bracket is drawn mirrored.
      if (how.right_to_left) hb_buffer_set_direction(buffer, HB_DIRECTION_RTL);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(shaping.shaper.get(), buffer, nullptr, 0);
      unsigned int count = 0;
      const hb_glyph_info_t* const infos = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* const positions = hb_buffer_get_glyph_positions(buffer, &count);
      const double em = shaping.shaper_units_per_em;
      for (unsigned int i = 0; i < count; ++i) {
        drawn.glyphs.push_back({infos[i].codepoint, advance + positions[i].x_offset / em,
                                -positions[i].y_offset / em});
        advance += positions[i].x_advance / em;
      }
    }
    if (drawn.glyphs.empty()) {
      // No font has it: the fixed-pitch font's replacement glyph.
      const FT_Face face = fonts_.primary().metrics.get();
      FT_Load_Glyph(face, 0, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
      advance = static_cast<double>(face->glyph->advance.x) / fonts_.primary().units_per_em;
      drawn.glyphs.push_back({0, 0, 0});
    }
    // The em of the fixed-pitch font is narrowed to make its glyphs one
    // column; another font's is as wide as it is tall, unless that is too
    // wide for the group's cells.
    const std::size_t index = font.value_or(0);
    const double em_width = em_width_of(index);
    const double natural = advance * em_width;
    int steps = width_steps;
    if (natural > cells) {
      steps = std::max(1, static_cast<int>(std::floor(width_steps * cells / natural)));
    }
    drawn.font = index;
    drawn.width_steps = steps;
    drawn.advance = advance;
    drawn.run = run_of(index, steps);
    return drawings_.emplace(std::move(key), std::move(drawn)).first->second;
  }

  // The run of `font` at `steps`/64 of its em's width, made on first use.
  std::size_t run_of(std::size_t font, int steps) {
    for (std::size_t run = 0; run < runs_.size(); ++run) {
      if (runs_[run].font == font && runs_[run].width_steps == steps) return run;
    }
    const double em_width = em_width_of(font);
    cairo_matrix_t font_matrix;
    cairo_matrix_init_scale(&font_matrix, em_width * steps / width_steps, geometry_.font_size);
    cairo_matrix_t device;
    cairo_matrix_init_identity(&device);
    const FT_Face face = fonts_.font(font).metrics.get();
    // A blank the PDF keeps with the run's other glyphs, rather than with
    // its Latin ones: a thin space, an en space, an ideographic space.
    unsigned long blank = 0;
    for (const char32_t character : {U'\u2009', U'\u2002', U'\u3000', U' '}) {
      if ((blank = FT_Get_Char_Index(face, character)) != 0) break;
    }
    double advance = 0;
    if (blank != 0 && FT_Load_Glyph(face, static_cast<FT_UInt>(blank),
                                    FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
      advance = static_cast<double>(face->glyph->advance.x) / fonts_.font(font).units_per_em *
                em_width * steps / width_steps;
    }
    runs_.push_back({font,
                     steps,
                     ScaledFont(cairo_scaled_font_create(fonts_.font(font).face.get(), &font_matrix,
                                                         &device, options_.get())),
                     {},
                     {},
                     {},
                     advance > 0 ? blank : 0,
                     advance});
    return runs_.size() - 1;
  }

  // False, with why, once the document cannot be made or could not be handed over.
  bool healthy(std::string& failure) const {
    cairo_status_t status =
        context_ != nullptr ? cairo_status(context_.get()) : CAIRO_STATUS_SUCCESS;
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_.get());
    if (status == CAIRO_STATUS_SUCCESS) return true;
    failure = output_failed_ ? "" : cairo_failure("cannot make the PDF document", status);
    return false;
  }

  static constexpr std::size_t no_word = ~std::size_t{0};
  // What marks a shaping's parts in a drawing's key: no character has them.
  static constexpr char32_t key_ltr = 0x110000;
  static constexpr char32_t key_rtl = 0x110001;

  // What reaches the output: no page that a PostScript writer turns into a
  // picture.
  PageGroupBlanking blanking_;
  // The fixed-pitch font, and the fallbacks as groups need them.
  PdfFonts fonts_;
  Buffer buffer_;
  FontOptions options_;
  SheetGeometry geometry_{};
  double underline_thickness_ = 0;
  double underline_below_ = 0;  // from the baseline to the rule's middle
  double bold_offset_ = 0;
  Surface surface_;
  Context context_;
  std::vector<Run> runs_;
  // The run whose glyphs are gathered, shown when another's come.
  std::size_t current_run_ = 0;
  std::vector<Rule> rules_;
  std::vector<Word> words_;
  std::vector<std::uint8_t> cell_levels_;
  std::vector<std::size_t> word_at_;  // the word each cell of the row is in
  std::vector<std::size_t> reading_order_;
  std::u32string shaped_text_;
  std::array<unsigned long, 256> first_glyphs_ = unknown_glyphs();
  std::unordered_map<char32_t, unsigned long> glyphs_of_;
  std::unordered_map<std::u32string, DrawnGroup> drawings_;
  std::string failure_;
  bool output_failed_ = false;
  bool abandoned_ = false;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<PdfSheets> open_pdf_sheets(const Media& media, const SheetOptions& sheet_options,
                                           std::string_view title, ByteSink& output,
                                           std::string& failure) {
  std::optional<PdfFonts> fonts = PdfFonts::open(failure);
  if (!fonts) return nullptr;
  auto canvas = std::make_unique<PdfCanvas>(output, std::move(*fonts));
  if (!canvas->start(media, sheet_options, title, failure)) return nullptr;
  return canvas;
}
