// Print jobs through Windows' printers: the laid-out sheets are drawn as text
// with GDI, so that the printer's own driver renders them, whatever it speaks.
#include "spooler.h"

#include <windows.h>
// After windows.h, which it needs.
#include <usp10.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "drawn_printer.h"
#include "error_reason.h"
#include "sheet_canvas.h"
#include "sheet_geometry.h"
#include "wide_text-win32.h"

bool has_spooler() { return true; }

namespace {

std::string reason_now() { return error_reason(static_cast<int>(GetLastError())); }

bool default_printer(std::wstring& name, PrinterFailure& failure) {
  DWORD size = 0;
  // The first call only measures: with no default printer, it says so, as
  // a file that is not found.
  if (!GetDefaultPrinterW(nullptr, &size) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    failure =
        GetLastError() == ERROR_FILE_NOT_FOUND
            ? PrinterFailure{"default printer: none is chosen in Windows.", Mend::windows_default}
            : PrinterFailure{"default printer: " + reason_now()};
    return false;
  }
  std::wstring found(size, L'\0');
  if (!GetDefaultPrinterW(found.data(), &size)) {
    failure = {"default printer: " + reason_now()};
    return false;
  }
  found.resize(size > 0 ? size - 1 : 0);
  name = found;
  return true;
}

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

Font make_font(const wchar_t* face, int em_height, int width, int weight = FW_NORMAL,
               DWORD pitch = FIXED_PITCH | FF_MODERN) {
  // A negative height asks for the em itself, not the em and the leading.
  return Font(CreateFontW(-em_height, width, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch, face));
}

// The advance of the font's glyphs in `dc`, in device units; 0 when it is
// no fixed-pitch font this printer can print.
int fixed_advance(HDC dc, HFONT font, TEXTMETRICW& metrics) {
  SIZE size{};
  if (SelectObject(dc, font) == nullptr || !GetTextMetricsW(dc, &metrics) ||
      !GetTextExtentPoint32W(dc, L"0", 1, &size)) {
    return 0;
  }
  // The flag is set for a font that is NOT of fixed pitch.
  const bool fixed = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
  const bool printable = (metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_DEVICE)) != 0;
  return fixed && printable ? size.cx : 0;
}

// The grid of the printable area and a fixed-pitch font made for its cells:
// as the sheet geometry has them on every platform, in device units.
class PageFont {
 public:
  bool choose(HDC dc) {
    // The device context's origin is the printable area's corner.
    width_ = GetDeviceCaps(dc, HORZRES);
    height_ = GetDeviceCaps(dc, VERTRES);
    if (width_ < PageLayout::columns || height_ < PageLayout::lines) return false;
    const double column = static_cast<double>(width_) / PageLayout::columns;
    const double line = static_cast<double>(height_) / PageLayout::lines;
    // The device's own Courier when no outline font is fixed-pitch: a font
    // of another outline kind is one some drivers cannot embed.
    for (const wchar_t* face : {L"Courier New", L"Courier"}) {
      // Measured on a large em, so that the advance per em comes out fine.
      constexpr int probe_em = 1000;
      TEXTMETRICW metrics{};
      const Font probe = make_font(face, probe_em, 0);
      const int probe_advance = probe ? fixed_advance(dc, probe.get(), metrics) : 0;
      if (probe_advance <= 0) continue;
      const CellFont cell = cell_font(column, line, static_cast<double>(probe_advance) / probe_em);
      // No taller than a line: a part of a unit less, never more.
      const int em = std::max(1, static_cast<int>(cell.size));
      // Its own width: a world transform stretches it to the columns, as
      // printer drivers that scale a font by its height alone draw it too.
      Font font = make_font(face, em, 0);
      const int advance = font ? fixed_advance(dc, font.get(), metrics) : 0;
      // Its bold is of the same width, or bold is struck twice.
      Font bold = make_font(face, em, 0, FW_BOLD);
      const int bold_advance = bold ? fixed_advance(dc, bold.get(), metrics) : 0;
      SelectObject(dc, GetStockObject(SYSTEM_FONT));
      if (advance <= 0) continue;
      font_ = std::move(font);
      if (bold_advance == advance) bold_ = std::move(bold);
      em_ = em;
      column_ = column;
      // What the device's whole units of advance leave out: a part of a
      // unit is a few per cent of a column at 300 dpi.
      advance_scale_ = static_cast<double>(probe_advance) * em / probe_em / advance;
      baseline_ = static_cast<int>(std::lround(cell.baseline));
      return true;
    }
    return false;
  }
  HFONT handle() const { return font_.get(); }
  // Null when bold is struck twice instead.
  HFONT bold() const { return bold_.get(); }
  int em() const { return em_; }
  // The exact width of a column, in device units.
  double column() const { return column_; }
  // The font's true advance over the one the device context reports.
  double advance_scale() const { return advance_scale_; }
  int column_edge(int column) const { return ::column_edge(column, width_); }
  int line_edge(int line) const { return ::line_edge(line, height_); }
  int baseline() const { return baseline_; }

 private:
  Font font_;
  Font bold_;
  int em_ = 0;
  double column_ = 0;
  double advance_scale_ = 1;
  int width_ = 0;
  int height_ = 0;
  int baseline_ = 0;
};

// Whether `font`, selected in `dc`, has a glyph for every character of
// `text` that shows. A character past U+FFFF, which the glyph lookup cannot
// take, counts as missing from `font` when it is the fixed-pitch font, and
// as there in a fallback font that is the face asked for: one made for
// the characters that need it.
bool has_glyphs(HDC dc, const std::wstring& text, HFONT font, const wchar_t* face) {
  if (SelectObject(dc, font) == nullptr) return false;
  if (face != nullptr) {
    // Not a substitute for a face the system lacks, which may lack the glyph too.
    std::wstring found(LF_FACESIZE, L'\0');
    const int length = GetTextFaceW(dc, LF_FACESIZE, found.data());
    if (length <= 0 || std::wstring_view(found.data()) != std::wstring_view(face)) return false;
  }
  for (const wchar_t unit : text) {
    // Joiners and selectors show nothing of their own.
    if (unit == 0x200d || (unit >= 0xfe00 && unit <= 0xfe0f)) continue;
    if (unit >= 0xd800 && unit <= 0xdfff) {
      if (face == nullptr) return false;
      continue;
    }
    WORD glyph = 0;
    if (GetGlyphIndicesW(dc, &unit, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR ||
        glyph == 0xffff) {
      return false;
    }
  }
  return true;
}

// Where the fixed-pitch font has no glyph, the faces that Windows keeps for
// the rest (emoji, symbols, Chinese, Japanese, Korean, everything else),
// then those a Linux system under wine offers for them.
constexpr const wchar_t* fallback_faces[] = {
    L"Segoe UI Emoji", L"Segoe UI Symbol",     L"Microsoft YaHei",
    L"SimSun",         L"MS Gothic",           L"Malgun Gothic",
    L"Segoe UI",       L"Arial Unicode MS",    L"Noto Color Emoji",
    L"Symbola",        L"WenQuanYi Micro Hei", L"DejaVu Sans"};

// The group as Windows composes it (a base and an accent as one
// precomposed character where there is one), in UTF-16.
std::wstring utf16(const std::u32string& text) {
  std::wstring units;
  for (const char32_t character : text) {
    if (character > 0xffff) {
      const char32_t offset = character - 0x10000;
      units += static_cast<wchar_t>(0xd800 + (offset >> 10));
      units += static_cast<wchar_t>(0xdc00 + (offset & 0x3ff));
    } else {
      units += static_cast<wchar_t>(character);
    }
  }
  if (units.size() < 2) return units;
  const int length = static_cast<int>(units.size());
  std::wstring composed(units.size(), L'\0');
  const int written =
      NormalizeString(NormalizationC, units.data(), length, composed.data(), length);
  if (written <= 0) return units;
  composed.resize(static_cast<std::size_t>(written));
  return composed;
}

// Draws each cell's group on its own at its columns' edges, so that no
// glyph's advance can shift the cells after it. A group goes to Uniscribe
// whole, which shapes it (a base and its marks, a joined emoji, a flag) and
// takes what the font lacks from the system's fallback fonts; what comes out
// wider or narrower than its columns is scaled into them.
class GdiCanvas : public SheetCanvas {
 public:
  GdiCanvas(HDC dc, std::string label) : dc_(dc), label_(std::move(label)) {}
  ~GdiCanvas() override {
    if (started_ && !ended_) AbortDoc(dc_);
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
    if (StartDocW(dc_, &document) <= 0) return fail();
    started_ = true;
    return true;
  }

  bool print_sheet(const Sheet& sheet) override {
    if (StartPage(dc_) <= 0) return fail();
    // A new page may start with the device context's defaults.
    SelectObject(dc_, font_.handle());
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(0, 0, 0));
    // Every font on one baseline, a fallback font's included.
    SetTextAlign(dc_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    // A world transform squeezes a group into its columns.
    SetGraphicsMode(dc_, GM_ADVANCED);
    for (std::size_t line = 0; line < sheet.size(); ++line) {
      const int row = static_cast<int>(line);
      for (std::size_t column = 0; column < sheet[line].size(); ++column) {
        if (!print_cell(sheet[line][column], static_cast<int>(column), row)) return fail();
      }
    }
    if (EndPage(dc_) <= 0) return fail();
    return true;
  }

  bool finish() override {
    ended_ = true;
    // A queue that refuses the job says so only here.
    if (EndDoc(dc_) <= 0) {
      fail();
      AbortDoc(dc_);
      return false;
    }
    return true;
  }

  void cancel() override {
    if (started_ && !ended_) AbortDoc(dc_);
    ended_ = true;
  }

  std::string failure() const override { return failure_; }

 private:
  bool print_cell(const Cell& cell, int column, int row) {
    if (cell.blank() && cell.struck.empty()) return true;
    // A covered cell's own text is struck under the wide group: one column.
    const int left = font_.column_edge(column);
    const int columns = std::max<int>(cell.width, 1);
    const int right = font_.column_edge(column + columns);
    const int baseline = font_.line_edge(row) + font_.baseline();
    const int column_width = font_.column_edge(column + 1) - left;
    if (!cell.blank()) {
      const bool bold_font = cell.bold && font_.bold() != nullptr;
      if (!draw_group(cell.text, left, columns, baseline,
                      bold_font ? font_.bold() : font_.handle())) {
        return false;
      }
      // Struck over itself: a second strike a little to the right.
      const int offset = std::max(1, column_width / 12);
      if (cell.bold && !bold_font &&
          !draw_group(cell.text, left + offset, columns, baseline, font_.handle())) {
        return false;
      }
    }
    for (const std::u32string& group : cell.struck) {
      if (!draw_group(group, left, columns, baseline, font_.handle())) return false;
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

  // Draws `group` in `columns` from `left`, on `baseline`, in `font` or the
  // first fallback font that has its glyphs.
  bool draw_group(const std::u32string& group, int left, int columns, int baseline, HFONT font) {
    const std::wstring text = utf16(group);
    const HFONT chosen = has_glyphs(dc_, text, font, nullptr) ? font : fallback_for(text, font);
    SelectObject(dc_, chosen);
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    const int length = static_cast<int>(text.size());
    if (FAILED(ScriptStringAnalyse(dc_, text.data(), length, length * 3 / 2 + 16, -1,
                                   SSA_GLYPHS | SSA_FALLBACK, 0, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, &analysis))) {
      // Nothing Uniscribe can shape: the characters as they are.
      return ExtTextOutW(dc_, left, baseline, 0, nullptr, text.data(),
                         static_cast<UINT>(text.size()), nullptr);
    }
    const SIZE* const size = ScriptString_pSize(analysis);
    // The exact width of its columns, not the whole units between their
    // rounded edges: every glyph of the sheet is scaled alike.
    const double wanted = font_.column() * columns;
    const double natural =
        size == nullptr ? 0 : size->cx * (chosen == font ? font_.advance_scale() : 1.0);
    const bool scaled = natural > 0 && std::abs(natural - wanted) > 0.001 * wanted;
    if (scaled) {
      // Horizontally alone, about the cell's left edge.
      const auto scale = static_cast<float>(wanted / natural);
      const XFORM squeeze{scale, 0, 0, 1, static_cast<float>(left) * (1 - scale), 0};
      SetWorldTransform(dc_, &squeeze);
    }
    const bool drawn =
        SUCCEEDED(ScriptStringOut(analysis, left, baseline, 0, nullptr, 0, 0, FALSE));
    if (scaled) ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
    ScriptStringFree(&analysis);
    return drawn;
  }

  // The first fallback font with glyphs for all of `text`; `font` when none
  // has them, which shows its own replacement glyphs. Each made once.
  HFONT fallback_for(const std::wstring& text, HFONT font) {
    if (const auto known = fallback_of_.find(text); known != fallback_of_.end()) {
      return known->second < fallbacks_.size() ? fallbacks_[known->second].get() : font;
    }
    if (fallbacks_.empty()) {
      for (const wchar_t* face : fallback_faces) {
        fallbacks_.push_back(make_font(face, font_.em(), 0, FW_NORMAL, DEFAULT_PITCH));
      }
    }
    std::size_t chosen = 0;
    while (chosen < fallbacks_.size() &&
           !(fallbacks_[chosen] &&
             has_glyphs(dc_, text, fallbacks_[chosen].get(), fallback_faces[chosen]))) {
      ++chosen;
    }
    fallback_of_.emplace(text, chosen);
    return chosen < fallbacks_.size() ? fallbacks_[chosen].get() : font;
  }

  bool fail() {
    failure_ = label_ + ": " + reason_now();
    return false;
  }

  HDC dc_;
  std::string label_;
  PageFont font_;
  std::vector<Font> fallbacks_;
  // Which of them each group needs, as it was found.
  std::unordered_map<std::wstring, std::size_t> fallback_of_;
  std::string failure_;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<Printer> start_spooler_job(const std::string& destination, std::string_view title,
                                           PrinterFailure& failure) {
  std::wstring name = widen(destination);
  if (destination.empty() && !default_printer(name, failure)) return nullptr;
  const std::string label = narrow(name);
  // Opening the printer first names an unknown one as such; creating its
  // device context alone fails with a reason about a missing module.
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) {
    const bool unknown = GetLastError() == ERROR_INVALID_PRINTER_NAME;
    failure = {label + ": " + reason_now(), unknown ? Mend::windows_printer : Mend::none};
    return nullptr;
  }
  ClosePrinter(printer);
  // The printer's own defaults: its default paper, its resolution.
  const HDC dc = CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr);
  if (dc == nullptr) {
    failure = {label + ": " + reason_now()};
    return nullptr;
  }
  auto canvas = std::make_unique<GdiCanvas>(dc, label);
  if (!canvas->start(title)) {
    failure = {canvas->failure()};
    return nullptr;
  }
  return std::make_unique<DrawnPrinter>(std::move(canvas));
}
