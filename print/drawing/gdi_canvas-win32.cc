// Sheets drawn on a Windows printer's device context with GDI, as text,
// so that the printer's own driver renders them, whatever it speaks.
#include "gdi_canvas-win32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <usp10.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bidi.h"
#include "character_table.h"
#include "characters.h"
#include "error_reason.h"
#include "gdi_fonts-win32.h"
#include "sheet_geometry.h"
#include "wide_text-win32.h"

namespace {

std::string reason_now() { return error_reason(static_cast<int>(GetLastError())); }

std::wstring utf16(const std::u32string& text) {
  std::wstring units = widen(utf8_of(text));
  if (units.size() < 2) return units;
  const int length = static_cast<int>(units.size());
  std::wstring composed(units.size(), L'\0');
  const int written =
      NormalizeString(NormalizationC, units.data(), length, composed.data(), length);
  if (written <= 0) return units;
  composed.resize(static_cast<std::size_t>(written));
  return composed;
}

// Draws a row's run of cells in the fixed-pitch face in one call, its
// glyphs on the columns; every other group on its own in its columns. A
// group goes to Uniscribe whole, which shapes it (a joined emoji, a flag)
// and takes what the font lacks from the system's fallback fonts; a group
// wider than its columns is narrowed into them, a narrower one centred, as
// on Linux.
class GdiCanvas : public SheetCanvas {
 public:
  GdiCanvas(HDC dc, std::string label, GdiCalls calls)
      : dc_(dc), label_(std::move(label)), calls_(std::move(calls)) {}
  ~GdiCanvas() override {
    if (started_ && !ended_) calls_.abort_doc(dc_);
    DeleteDC(dc_);
  }

  // Starts the document; false, with the failure, when the printer refuses it.
  bool start(std::string_view title) {
    if (!font_.choose(dc_)) {
      failure_ = label_ + ": no fixed-pitch font this printer can print at 80 columns";
      return false;
    }
    const std::wstring name = widen(title);
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = name.c_str();
    if (calls_.start_doc(dc_, &document) <= 0) return fail();
    started_ = true;
    return true;
  }

  bool print_sheet(const Sheet& sheet) override {
    if (calls_.start_page(dc_) <= 0) return fail();
    // A new page may start with the device context's defaults.
    SelectObject(dc_, font_.handle());
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(0, 0, 0));
    // Every font on one baseline, a fallback font's included.
    SetTextAlign(dc_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    // A world transform puts the runs' glyphs on the columns and squeezes
    // a wide group into its own.
    SetGraphicsMode(dc_, GM_ADVANCED);
    for (std::size_t line = 0; line < sheet.size(); ++line) {
      const int row = static_cast<int>(line);
      if (!print_runs(sheet[line], row)) return fail();
      for (std::size_t column = 0; column < sheet[line].size(); ++column) {
        if (const std::size_t end = right_to_left_word(sheet[line], column); end > column) {
          if (!print_right_to_left_word(sheet[line], column, end, row)) return fail();
          column = end - 1;
          continue;
        }
        if (!print_cell(sheet[line][column], static_cast<int>(column), row)) return fail();
      }
    }
    if (calls_.end_page(dc_) <= 0) return fail();
    return true;
  }

  bool finish() override {
    ended_ = true;
    // A queue that refuses the job says so only here.
    if (calls_.end_doc(dc_) <= 0) {
      fail();
      calls_.abort_doc(dc_);
      return false;
    }
    return true;
  }

  void cancel() override {
    if (started_ && !ended_) calls_.abort_doc(dc_);
    ended_ = true;
  }

  std::string failure() const override { return failure_; }

 private:
  // Whether `cell` is drawn in a run: one character the fixed-pitch face
  // has, in one column.
  bool in_run(const Cell& cell) {
    if (cell.text.size() != 1 || cell.width != 1 || cell.level % 2 == 1 || cell.text[0] > 0xffff ||
        (cell.text[0] >= 0xd800 && cell.text[0] <= 0xdfff) || character_class(cell.text[0]).mark) {
      return false;
    }
    const auto unit = static_cast<wchar_t>(cell.text[0]);
    if (const auto known = in_font_.find(unit); known != in_font_.end()) return known->second;
    const bool has = has_glyphs(dc_, std::wstring(1, unit), font_.handle(), nullptr);
    in_font_.emplace(unit, has);
    return has;
  }

  // The row's runs of cells in the fixed-pitch face, each from one cell of
  // it to the last of the same weight before any other: one call a run,
  // with each glyph's advance to the next one's column (the blank cells
  // between them drawn as no glyph), and a second strike for bold that the
  // face has not got. Under the world transform, a column is the face's
  // own advance: its glyphs are as wide as their cells, as on Linux.
  bool print_runs(const std::vector<Cell>& cells, int row) {
    const int advance = font_.advance();
    const double scale = font_.column() / advance;
    const XFORM columns{static_cast<float>(scale), 0, 0, 1, 0, 0};
    if (!SetWorldTransform(dc_, &columns)) return false;
    const int baseline = font_.line_edge(row) + font_.baseline();
    const int offset = std::max(1, advance / 12);
    bool drawn = true;
    std::size_t column = 0;
    while (drawn && column < cells.size()) {
      if (!in_run(cells[column])) {
        ++column;
        continue;
      }
      const bool bold = cells[column].bold;
      const std::size_t first = column;
      run_text_.assign(1, static_cast<wchar_t>(cells[column].text[0]));
      run_advances_.assign(1, advance);
      for (++column; column < cells.size(); ++column) {
        const Cell& cell = cells[column];
        if (cell.blank() && cell.width == 1) {
          run_advances_.back() += advance;
          continue;
        }
        if (!in_run(cell) || cell.bold != bold) break;
        run_text_ += static_cast<wchar_t>(cell.text[0]);
        run_advances_.push_back(advance);
      }
      const HFONT face = bold && font_.bold() != nullptr ? font_.bold() : font_.handle();
      const int left = static_cast<int>(first) * advance;
      const auto length = static_cast<UINT>(run_text_.size());
      drawn = SelectObject(dc_, face) != nullptr &&
              ExtTextOutW(dc_, left, baseline, 0, nullptr, run_text_.data(), length,
                          run_advances_.data());
      // Struck over itself: a second strike a little to the right.
      if (drawn && bold && face != font_.bold()) {
        drawn = ExtTextOutW(dc_, left + offset, baseline, 0, nullptr, run_text_.data(), length,
                            run_advances_.data());
      }
    }
    return ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY) && drawn;
  }

  bool print_cell(const Cell& cell, int column, int row) {
    if (cell.blank() && cell.struck.empty()) return true;
    // A covered cell's own text is struck under the wide group: one column.
    const int left = font_.column_edge(column);
    const int columns = std::max<int>(cell.width, 1);
    const int right = font_.column_edge(column + columns);
    const int baseline = font_.line_edge(row) + font_.baseline();
    const int column_width = font_.column_edge(column + 1) - left;
    if (!cell.blank() && !in_run(cell) &&
        !draw_group(cell.text, left, columns, baseline, cell.bold)) {
      return false;
    }
    for (const std::u32string& group : cell.struck) {
      if (!draw_group(group, left, columns, baseline, false)) return false;
    }
    if (cell.underline) {
      // Below the baseline, inside the line's descent.
      const int thickness = std::max(1, column_width / 12);
      const int top = baseline + std::max(1, column_width / 6);
      const RECT rule{left, top, right, top + thickness};
      if (!FillRect(dc_, &rule, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)))) return false;
    }
    return true;
  }

  // Where the word of right-to-left cells from `begin` ends: cells of one
  // column that read right to left, struck once or bold, shaped together
  // so that their letters join and brackets are mirrored. `begin` when
  // there is none there.
  static std::size_t right_to_left_word(const std::vector<Cell>& cells, std::size_t begin) {
    std::size_t end = begin;
    while (end < cells.size()) {
      const Cell& cell = cells[end];
      if (cell.blank() || cell.level % 2 == 0 || cell.width != 1 || !cell.struck.empty() ||
          cell.underline) {
        break;
      }
      ++end;
    }
    return end;
  }

  // Draws the cells [begin, end) of a row, which read right to left, shaped
  // by Uniscribe as one run in the order they read, each cell's glyphs
  // scaled into its own cell as `draw_group` does.
  bool print_right_to_left_word(const std::vector<Cell>& cells, std::size_t begin, std::size_t end,
                                int row) {
    // The text in the order it reads: from the rightmost cell; where each
    // cell's characters start in it.
    std::wstring text;
    std::vector<int> starts;
    for (std::size_t column = end; column-- > begin;) {
      starts.push_back(static_cast<int>(text.size()));
      text += utf16(cells[column].text);
    }
    starts.push_back(static_cast<int>(text.size()));
    const HFONT font = has_glyphs(dc_, text, font_.handle(), nullptr)
                           ? font_.handle()
                           : fallbacks_.face_for(dc_, cells[begin].text, text, font_);
    SelectObject(dc_, font);
    const int length = static_cast<int>(text.size());
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};
    state.uBidiLevel = 1;
    std::vector<SCRIPT_ITEM> items(text.size() + 1);
    int item_count = 0;
    std::vector<WORD> glyphs;
    std::vector<WORD> clusters(text.size());
    std::vector<SCRIPT_VISATTR> attributes;
    std::vector<int> advances;
    std::vector<GOFFSET> offsets;
    SCRIPT_CACHE cache = nullptr;
    bool shaped = SUCCEEDED(ScriptItemize(text.data(), length, static_cast<int>(items.size()),
                                          &control, &state, items.data(), &item_count));
    // Each cell's glyphs, as indexes into `glyphs`, and the item they are of.
    std::vector<std::pair<int, int>> cell_glyphs(end - begin);
    std::vector<SCRIPT_ANALYSIS> cell_analysis(end - begin);
    for (int item = 0; shaped && item < item_count; ++item) {
      const int from = items[item].iCharPos;
      const int count = items[item + 1].iCharPos - from;
      const int first = static_cast<int>(glyphs.size());
      int made = 0;
      int room = count * 3 / 2 + 16;
      HRESULT result = E_OUTOFMEMORY;
      while (result == E_OUTOFMEMORY) {
        glyphs.resize(static_cast<std::size_t>(first + room));
        attributes.resize(glyphs.size());
        result = ScriptShape(dc_, &cache, text.data() + from, count, room, &items[item].a,
                             glyphs.data() + first, clusters.data() + from,
                             attributes.data() + first, &made);
        room *= 2;
      }
      if (FAILED(result)) {
        shaped = false;
        break;
      }
      glyphs.resize(static_cast<std::size_t>(first + made));
      attributes.resize(glyphs.size());
      advances.resize(glyphs.size());
      offsets.resize(glyphs.size());
      ABC abc{};
      if (FAILED(ScriptPlace(dc_, &cache, glyphs.data() + first, made, attributes.data() + first,
                             &items[item].a, advances.data() + first, offsets.data() + first,
                             &abc))) {
        shaped = false;
        break;
      }
      // A cell's glyphs run from its first character's cluster to the next
      // cell's, in the order the item's glyphs stand in.
      const bool backwards = items[item].a.fRTL;
      for (std::size_t cell = 0; cell + 1 < starts.size(); ++cell) {
        const int start = starts[cell];
        if (start < from || start >= from + count) continue;
        const int next = starts[cell + 1];
        const int own = clusters[static_cast<std::size_t>(start)];
        const int other = next < from + count ? clusters[static_cast<std::size_t>(next)]
                                              : (backwards ? -1 : made);
        const int low = backwards ? other + 1 : own;
        const int high = backwards ? own + 1 : other;
        cell_glyphs[cell] = {first + low, std::max(0, high - low)};
        cell_analysis[cell] = items[item].a;
      }
    }
    // Drawn left to right, as the cells stand, so that text readers keep
    // the word whole; a cell whose letter a ligature took (lam and alef)
    // gives its column to the cell on its right, which holds the ligature.
    bool drawn = shaped;
    int taken_from = -1;
    for (std::size_t cell = cell_glyphs.size(); drawn && cell-- > 0;) {
      const auto [first, count] = cell_glyphs[cell];
      const int column = static_cast<int>(end - 1 - cell);
      if (taken_from < 0) taken_from = column;
      if (count == 0) continue;
      const int left = font_.column_edge(taken_from);
      const int columns = column + 1 - taken_from;
      taken_from = -1;
      const int baseline = font_.line_edge(row) + font_.baseline();
      const int offset = std::max(1, static_cast<int>(std::lround(font_.column() / 12)));
      const Cell& drawn_cell = cells[static_cast<std::size_t>(column)];
      // No face of these runs is bold: bold is a second strike.
      for (int strike = 0; drawn && strike < (drawn_cell.bold ? 2 : 1); ++strike) {
        drawn = draw_glyphs(cache, cell_analysis[cell], glyphs.data() + first,
                            advances.data() + first, offsets.data() + first, count, columns,
                            left + strike * offset, baseline, font == font_.handle(),
                            end - begin > 1 || joins_neighbours(drawn_cell.text[0]));
      }
    }
    ScriptFreeCache(&cache);
    if (shaped) return drawn;
    // What Uniscribe cannot shape as a run: each cell on its own.
    for (std::size_t column = begin; column < end; ++column) {
      if (!print_cell(cells[column], static_cast<int>(column), row)) return false;
    }
    return true;
  }

  // Shaped glyphs in `columns` from `left`, on `baseline`: scaled to their
  // cells' edges where they `meet` their neighbours (a joining letter, or
  // any letter of a word of several, whose copy a text reader keeps whole
  // only where its glyphs meet: a printer's PostScript carries no text of
  // its own); a letter alone centred in them as `draw_group` places a group.
  bool draw_glyphs(SCRIPT_CACHE& cache, const SCRIPT_ANALYSIS& analysis, const WORD* glyphs,
                   const int* advances, const GOFFSET* offsets, int count, int columns, int left,
                   int baseline, bool fixed_pitch, bool meet) {
    int natural_units = 0;
    for (int i = 0; i < count; ++i) natural_units += advances[i];
    const double scale = fixed_pitch ? font_.column() / font_.advance() : 1.0;
    const auto out = [&](int x) {
      return SUCCEEDED(ScriptTextOut(dc_, &cache, x, baseline, 0, nullptr, &analysis, nullptr, 0,
                                     glyphs, count, advances, nullptr, offsets));
    };
    if (meet) return draw_into(left, columns, natural_units * scale, [&] { return out(left); });
    return place(natural_units, scale, font_.column() * columns, left, out);
  }

  // What `draw` draws, `natural` device units wide, scaled into `columns`
  // from `left`: to the exact width of its columns, not the whole units
  // between their rounded edges.
  template <typename Draw>
  bool draw_into(int left, int columns, double natural, const Draw& draw) {
    const double wanted = font_.column() * columns;
    const bool scaled = natural > 0 && std::abs(natural - wanted) > 0.001 * wanted;
    if (scaled) {
      // Horizontally alone, about the cell's left edge.
      const auto scale = static_cast<float>(wanted / natural);
      const XFORM squeeze{scale, 0, 0, 1, static_cast<float>(left) * (1 - scale), 0};
      SetWorldTransform(dc_, &squeeze);
    }
    const bool drawn = draw();
    if (scaled) ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
    return drawn;
  }

  // Draws `group` in `columns` from `left`, on `baseline`, in the
  // fixed-pitch face (its bold one for `bold` where it has one) or the
  // first fallback face for its script that has its glyphs; struck twice
  // for `bold` in a face that is not bold.
  bool draw_group(const std::u32string& group, int left, int columns, int baseline, bool bold) {
    const std::wstring text = utf16(group);
    const bool bold_face =
        bold && font_.bold() != nullptr && has_glyphs(dc_, text, font_.bold(), nullptr);
    const HFONT chosen = bold_face ? font_.bold()
                         : has_glyphs(dc_, text, font_.handle(), nullptr)
                             ? font_.handle()
                             : fallbacks_.face_for(dc_, group, text, font_);
    const int strikes = bold && !bold_face ? 2 : 1;
    const int offset = std::max(1, static_cast<int>(std::lround(font_.column() / 12)));
    SelectObject(dc_, chosen);
    // The exact width of its columns, not the whole units between their
    // rounded edges: every glyph of the sheet is scaled alike.
    const double wanted = font_.column() * columns;
    // The fixed-pitch face as wide as in the runs, its glyph a column;
    // another at its own width.
    const double face_scale =
        chosen == font_.handle() || chosen == font_.bold() ? font_.column() / font_.advance() : 1.0;
    if (on_base(text)) {
      // A base and its marks, each mark's ink centred over the base's
      // advance: fonts place a mark's own glyph in as many ways as there
      // are fonts, and the fixed-pitch ones beside what it marks.
      SIZE size{};
      if (!GetTextExtentPoint32W(dc_, text.data(), 1, &size)) return false;
      bool drawn = true;
      for (int strike = 0; drawn && strike < strikes; ++strike) {
        drawn = place(size.cx, face_scale, wanted, left + strike * offset, [&](int x) {
          if (!ExtTextOutW(dc_, x, baseline, 0, nullptr, text.data(), 1, nullptr)) return false;
          for (std::size_t mark = 1; mark < text.size(); ++mark) {
            ABC ink{};
            if (!GetCharABCWidthsW(dc_, text[mark], text[mark], &ink)) return false;
            const int at = x + (size.cx - static_cast<int>(ink.abcB)) / 2 - ink.abcA;
            if (!ExtTextOutW(dc_, at, baseline, 0, nullptr, &text[mark], 1, nullptr)) return false;
          }
          return true;
        });
      }
      return drawn;
    }
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    const int length = static_cast<int>(text.size());
    // What the face lacks comes from the system's fallback fonts.
    if (FAILED(calls_.analyse(dc_, text.data(), length, SSA_GLYPHS | SSA_FALLBACK, &analysis))) {
      // Nothing Uniscribe can shape: the characters as they are.
      return ExtTextOutW(dc_, left, baseline, 0, nullptr, text.data(),
                         static_cast<UINT>(text.size()), nullptr);
    }
    const SIZE* const size = ScriptString_pSize(analysis);
    const double natural = size == nullptr ? 0 : size->cx;
    bool drawn = true;
    for (int strike = 0; drawn && strike < strikes; ++strike) {
      drawn = place(natural, face_scale, wanted, left + strike * offset, [&](int x) {
        return SUCCEEDED(ScriptStringOut(analysis, x, baseline, 0, nullptr, 0, 0, FALSE));
      });
    }
    ScriptStringFree(&analysis);
    return drawn;
  }

  // Whether `text` is one base character and combining marks alone, which
  // Windows could not compose into one.
  static bool on_base(const std::wstring& text) {
    if (text.size() < 2 || (text[0] >= 0xd800 && text[0] <= 0xdfff) ||
        character_class(text[0]).mark) {
      return false;
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
      if ((text[i] >= 0xd800 && text[i] <= 0xdfff) || !character_class(text[i]).mark) return false;
    }
    return true;
  }

  // Draws with `draw`, at the x it is given, what is `natural` wide at
  // `scale` times its own width into `wanted` from `left`: narrowed further
  // about `left` when too wide, else centred.
  template <typename Draw>
  bool place(double natural, double scale, double wanted, int left, const Draw& draw) {
    const double width = natural * scale;
    const bool narrowed = width > wanted * 1.001;
    if (narrowed) scale *= wanted / width;
    const int x = narrowed || !(width > 0)
                      ? left
                      : left + static_cast<int>(std::lround((wanted - width) / 2));
    if (std::abs(scale - 1) < 1e-6) return draw(x);
    // Horizontally alone, about where it starts.
    const auto factor = static_cast<float>(scale);
    const XFORM squeeze{factor, 0, 0, 1, static_cast<float>(x) * (1 - factor), 0};
    SetWorldTransform(dc_, &squeeze);
    const bool drawn = draw(x);
    ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
    return drawn;
  }

  bool fail() {
    failure_ = label_ + ": " + reason_now();
    return false;
  }

  HDC dc_;
  std::string label_;
  GdiCalls calls_;
  PageFont font_;
  FallbackFonts fallbacks_;
  // Whether the fixed-pitch face has each character a run is made of.
  std::unordered_map<wchar_t, bool> in_font_;
  std::wstring run_text_;
  std::vector<int> run_advances_;
  std::string failure_;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<SheetCanvas> open_gdi_canvas(HDC dc, const std::string& label,
                                             std::string_view title, std::string& failure,
                                             GdiCalls calls) {
  auto canvas = std::make_unique<GdiCanvas>(dc, label, std::move(calls));
  if (!canvas->start(title)) {
    failure = canvas->failure();
    return nullptr;
  }
  return canvas;
}
