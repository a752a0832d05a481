// Sheets drawn as the pages of a PDF document with cairo, in a fixed-pitch
// font found through fontconfig.

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <vector>

#include "characters.h"
#include "pdf_canvas.h"

namespace {

// The font asked for by name; any other fixed-pitch font will do.
constexpr const char* wanted_family = "DejaVu Sans Mono";
constexpr const char* fallback_family = "monospace";

struct FreeConfig {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FreePattern {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FreeFontFace {
  void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
};
struct FreeScaledFont {
  void operator()(cairo_scaled_font_t* font) const { cairo_scaled_font_destroy(font); }
};
struct FreeFontOptions {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
struct FreeSurface {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct FreeContext {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Config = std::unique_ptr<FcConfig, FreeConfig>;
using Pattern = std::unique_ptr<FcPattern, FreePattern>;
using FontFace = std::unique_ptr<cairo_font_face_t, FreeFontFace>;
using ScaledFont = std::unique_ptr<cairo_scaled_font_t, FreeScaledFont>;
using FontOptions = std::unique_ptr<cairo_font_options_t, FreeFontOptions>;
using Surface = std::unique_ptr<cairo_surface_t, FreeSurface>;
using Context = std::unique_ptr<cairo_t, FreeContext>;

// The font's own outlines and advances: hinting would move glyphs off the
// columns they are placed in.
FontOptions unhinted_options() {
  FontOptions options(cairo_font_options_create());
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  return options;
}

// The best fixed-pitch font the system's configuration offers; null when it
// has none. A font of the name asked for that is not fixed pitch is no use:
// the columns would not line up in a copy of the text.
Pattern find_fixed_pitch_font(std::string& failure) {
  // A configuration of this document's own, let go with it.
  const Config config(FcInitLoadConfigAndFonts());
  if (config == nullptr) {
    failure = "cannot read the font configuration";
    return nullptr;
  }
  Pattern wanted(FcPatternCreate());
  FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted_family));
  FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(fallback_family));
  FcPatternAddInteger(wanted.get(), FC_SPACING, FC_MONO);
  FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
  if (!FcConfigSubstitute(config.get(), wanted.get(), FcMatchPattern)) {
    failure = "cannot read the font configuration";
    return nullptr;
  }
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(config.get(), wanted.get(), &result));
  int spacing = FC_PROPORTIONAL;
  FcBool scalable = FcFalse;
  FcChar8* file = nullptr;
  if (found == nullptr || FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch ||
      FcPatternGetInteger(found.get(), FC_SPACING, 0, &spacing) != FcResultMatch ||
      spacing != FC_MONO ||
      FcPatternGetBool(found.get(), FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) {
    failure = std::string("no fixed-pitch font found (") + wanted_family + " or another " +
              fallback_family + " font)";
    return nullptr;
  }
  return found;
}

std::string cairo_failure(const std::string& what, cairo_status_t status) {
  return what + ": " + cairo_status_to_string(status);
}

void append_utf8(char32_t character, std::string& text) {
  if (character < 0x80) {
    text += static_cast<char>(character);
  } else if (character < 0x800) {
    text += static_cast<char>(0xc0 | character >> 6);
    text += static_cast<char>(0x80 | (character & 0x3f));
  } else if (character < 0x10000) {
    text += static_cast<char>(0xe0 | character >> 12);
    text += static_cast<char>(0x80 | (character >> 6 & 0x3f));
    text += static_cast<char>(0x80 | (character & 0x3f));
  } else {
    text += static_cast<char>(0xf0 | character >> 18);
    text += static_cast<char>(0x80 | (character >> 12 & 0x3f));
    text += static_cast<char>(0x80 | (character >> 6 & 0x3f));
    text += static_cast<char>(0x80 | (character & 0x3f));
  }
}

// `title` as the UTF-8 a PDF's metadata must be: a name that is not UTF-8
// (a Latin-1 one, say) gets a replacement character for each broken
// sequence.
std::string utf8_title(std::string_view title) {
  CharacterDecoder decoder(CharacterSet::utf8);
  std::u32string characters;
  decoder.decode(reinterpret_cast<const unsigned char*>(title.data()), title.size(), characters);
  decoder.finish(characters);
  std::string text;
  for (const char32_t character : characters) append_utf8(character, text);
  return text;
}

// A glyph not looked up yet.
constexpr unsigned long unknown_glyph = ~0ul;

std::array<unsigned long, 256> unknown_glyphs() {
  std::array<unsigned long, 256> glyphs{};
  glyphs.fill(unknown_glyph);
  return glyphs;
}

class PdfCanvas : public PdfSheets {
 public:
  PdfCanvas(ByteSink& output, FontFace face, std::string font_name)
      : output_(output), face_(std::move(face)), font_name_(std::move(font_name)) {}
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
    const FontOptions options = unhinted_options();
    cairo_matrix_t unit;
    cairo_matrix_init_identity(&unit);
    const ScaledFont probe(cairo_scaled_font_create(face_.get(), &unit, &unit, options.get()));
    cairo_text_extents_t extents{};
    cairo_scaled_font_text_extents(probe.get(), "0", &extents);
    if (const cairo_status_t status = cairo_scaled_font_status(probe.get());
        status != CAIRO_STATUS_SUCCESS) {
      failure = cairo_failure("cannot load the font " + font_name_, status);
      return false;
    }
    if (!(extents.x_advance > 0)) {
      failure = "cannot load the font " + font_name_ + ": its glyphs have no width";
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
    cairo_set_font_face(context_.get(), face_.get());
    cairo_matrix_t font_matrix;
    cairo_matrix_init_scale(&font_matrix, geometry_.font_width, geometry_.font_size);
    cairo_set_font_matrix(context_.get(), &font_matrix);
    cairo_set_font_options(context_.get(), options.get());
    return healthy(failure);
  }

  bool print_sheet(const Sheet& sheet) override {
    // The whole sheet in one run of glyphs, each at its own column; each
    // glyph is one character, as the text map says.
    text_.clear();
    glyphs_.clear();
    clusters_.clear();
    for (std::size_t line = 0; line < sheet.size(); ++line) {
      const double baseline =
          geometry_.top + static_cast<double>(line) * geometry_.line_height + geometry_.baseline;
      for (std::size_t column = 0; column < sheet[line].size(); ++column) {
        const Cell& cell = sheet[line][column];
        if (cell.blank()) continue;
        const std::size_t before = text_.size();
        for (const char32_t character : cell.text) append_utf8(character, text_);
        glyphs_.push_back({glyph_of(cell.text[0]),
                           geometry_.left + static_cast<double>(column) * geometry_.column_width,
                           baseline});
        clusters_.push_back({static_cast<int>(text_.size() - before), 1});
      }
    }
    cairo_t* const context = context_.get();
    if (!glyphs_.empty()) {
      cairo_show_text_glyphs(context, text_.data(), static_cast<int>(text_.size()), glyphs_.data(),
                             static_cast<int>(glyphs_.size()), clusters_.data(),
                             static_cast<int>(clusters_.size()), cairo_text_cluster_flags_t{});
    }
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
    return healthy(failure_);
  }

  std::string failure() const override { return failure_; }

 private:
  static cairo_status_t write_to_output(void* closure, const unsigned char* bytes,
                                        unsigned int count) {
    auto* canvas = static_cast<PdfCanvas*>(closure);
    if (canvas->abandoned_ || canvas->output_failed_) return CAIRO_STATUS_WRITE_ERROR;
    if (canvas->output_.write(bytes, count)) return CAIRO_STATUS_SUCCESS;
    canvas->output_failed_ = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }

  // The font's glyph for `character`, its replacement glyph (0) when it has
  // none. Looked up once for each character.
  unsigned long glyph_of(char32_t character) {
    if (character < std::size(first_glyphs_) && first_glyphs_[character] != unknown_glyph) {
      return first_glyphs_[character];
    }
    if (const auto known = glyphs_of_.find(character); known != glyphs_of_.end()) {
      return known->second;
    }
    cairo_scaled_font_t* const font = cairo_get_scaled_font(context_.get());
    unsigned long glyph = 0;
    if (const FT_Face face = cairo_ft_scaled_font_lock_face(font)) {
      glyph = FT_Get_Char_Index(face, character);
      cairo_ft_scaled_font_unlock_face(font);
    }
    if (character < std::size(first_glyphs_)) {
      first_glyphs_[character] = glyph;
    } else {
      glyphs_of_.emplace(character, glyph);
    }
    return glyph;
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

  ByteSink& output_;
  FontFace face_;
  std::string font_name_;
  SheetGeometry geometry_{};
  Surface surface_;
  Context context_;
  // Kept from sheet to sheet, so that a sheet needs no new memory.
  std::string text_;
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
  std::array<unsigned long, 256> first_glyphs_ = unknown_glyphs();
  std::unordered_map<char32_t, unsigned long> glyphs_of_;
  std::string failure_;
  bool output_failed_ = false;
  bool abandoned_ = false;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<PdfSheets> open_pdf_sheets(const Media& media, const SheetOptions& sheet_options,
                                           std::string_view title, ByteSink& output,
                                           std::string& failure) {
  const Pattern font = find_fixed_pitch_font(failure);
  if (font == nullptr) return nullptr;
  FcChar8* file = nullptr;
  FcPatternGetString(font.get(), FC_FILE, 0, &file);
  FontFace face(cairo_ft_font_face_create_for_pattern(font.get()));
  auto canvas =
      std::make_unique<PdfCanvas>(output, std::move(face), reinterpret_cast<const char*>(file));
  if (!canvas->start(media, sheet_options, title, failure)) return nullptr;
  return canvas;
}
