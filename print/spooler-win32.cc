// Print jobs through Windows' printers: the laid-out sheets are drawn as text
// with GDI, so that the printer's own driver renders them, whatever it speaks.
#include "spooler.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "drawn_printer.h"
#include "error_reason.h"
#include "sheet_canvas.h"
#include "wide_text-win32.h"

bool has_spooler() { return true; }

namespace {

std::string reason_now() { return error_reason(static_cast<int>(GetLastError())); }

bool default_printer(std::wstring& name, std::string& failure) {
  DWORD size = 0;
  // The first call only measures: with no default printer, it says so.
  if (!GetDefaultPrinterW(nullptr, &size) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    failure = "default printer: " + reason_now();
    return false;
  }
  std::wstring found(size, L'\0');
  if (!GetDefaultPrinterW(found.data(), &size)) {
    failure = "default printer: " + reason_now();
    return false;
  }
  found.resize(size > 0 ? size - 1 : 0);
  name = found;
  return true;
}

// A fixed-pitch font that the printer can draw, as large as lets 80 columns
// and 66 lines fit the printable area.
class PageFont {
 public:
  ~PageFont() {
    if (font_ != nullptr) DeleteObject(font_);
  }
  bool choose(HDC dc) {
    cell_width_ = GetDeviceCaps(dc, HORZRES) / PageLayout::columns;
    cell_height_ = GetDeviceCaps(dc, VERTRES) / PageLayout::lines;
    if (cell_width_ <= 0 || cell_height_ <= 0) return false;
    // The device's own Courier when no outline font is fixed-pitch: a font
    // of another outline kind is one some drivers cannot embed.
    for (const wchar_t* face : {L"Courier New", L"Courier"}) {
      int height = cell_height_;
      for (int attempt = 0; attempt < 8 && height > 0; ++attempt) {
        TEXTMETRICW metrics{};
        if (!select(dc, face, height, metrics)) break;
        if (metrics.tmAveCharWidth <= cell_width_ && metrics.tmHeight <= cell_height_) return true;
        // Smaller by what overflows most, and by one more to be sure of it.
        const int by_width = height * cell_width_ / std::max<LONG>(metrics.tmAveCharWidth, 1);
        const int by_height = height * cell_height_ / std::max<LONG>(metrics.tmHeight, 1);
        height = std::min({by_width, by_height, height - 1});
      }
    }
    return false;
  }
  HFONT handle() const { return font_; }
  int cell_width() const { return cell_width_; }
  int cell_height() const { return cell_height_; }

 private:
  bool select(HDC dc, const wchar_t* face, int height, TEXTMETRICW& metrics) {
    if (font_ != nullptr) {
      SelectObject(dc, GetStockObject(SYSTEM_FONT));
      DeleteObject(font_);
    }
    font_ = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        FIXED_PITCH | FF_MODERN, face);
    if (font_ == nullptr || SelectObject(dc, font_) == nullptr || !GetTextMetricsW(dc, &metrics)) {
      return false;
    }
    // The flag is set for a font that is NOT of fixed pitch.
    const bool fixed = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
    const bool printable = (metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_DEVICE)) != 0;
    return fixed && printable;
  }

  HFONT font_ = nullptr;
  int cell_width_ = 0;
  int cell_height_ = 0;
};

// Draws each run of characters within the Basic Multilingual Plane with one
// call, an advance of one cell each; a character past it, a UTF-16 surrogate
// pair, is drawn alone in its own cell, so that how a driver counts the
// advances of a pair cannot shift the columns after it.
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
    SetTextAlign(dc_, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    for (std::size_t row = 0; row < sheet.size(); ++row) {
      if (!print_row(sheet[row], static_cast<int>(row) * font_.cell_height())) return fail();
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
  bool print_row(const std::vector<Cell>& cells, int top) {
    // The row's characters, a blank for an empty cell.
    std::u32string row;
    for (const Cell& cell : cells) row += cell.blank() ? U' ' : cell.text[0];
    const std::size_t length = row.find_last_not_of(U' ') + 1;
    std::size_t column = 0;
    while (column < length) {
      const int left = static_cast<int>(column) * font_.cell_width();
      if (row[column] > 0xffff) {
        const char32_t offset = row[column] - 0x10000;
        const wchar_t pair[2] = {static_cast<wchar_t>(0xd800 + (offset >> 10)),
                                 static_cast<wchar_t>(0xdc00 + (offset & 0x3ff))};
        if (!ExtTextOutW(dc_, left, top, 0, nullptr, pair, 2, nullptr)) return false;
        ++column;
        continue;
      }
      std::wstring run;
      while (column + run.size() < length && row[column + run.size()] <= 0xffff) {
        run += static_cast<wchar_t>(row[column + run.size()]);
      }
      const std::vector<INT> advances(run.size(), font_.cell_width());
      if (!ExtTextOutW(dc_, left, top, 0, nullptr, run.data(), static_cast<UINT>(run.size()),
                       advances.data())) {
        return false;
      }
      column += run.size();
    }
    return true;
  }

  bool fail() {
    failure_ = label_ + ": " + reason_now();
    return false;
  }

  HDC dc_;
  std::string label_;
  PageFont font_;
  std::string failure_;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<Printer> start_spooler_job(const std::string& destination, std::string_view title,
                                           std::string& failure) {
  std::wstring name = widen(destination);
  if (destination.empty() && !default_printer(name, failure)) return nullptr;
  const std::string label = narrow(name);
  // Opening the printer first names an unknown one as such; creating its
  // device context alone fails with a reason about a missing module.
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) {
    failure = label + ": " + reason_now();
    return nullptr;
  }
  ClosePrinter(printer);
  // The printer's own defaults: its default paper, its resolution.
  const HDC dc = CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr);
  if (dc == nullptr) {
    failure = label + ": " + reason_now();
    return nullptr;
  }
  auto canvas = std::make_unique<GdiCanvas>(dc, label);
  if (!canvas->start(title)) {
    failure = canvas->failure();
    return nullptr;
  }
  return std::make_unique<DrawnPrinter>(std::move(canvas));
}
