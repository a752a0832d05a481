#ifndef PRINT_DRAWING_GDI_CANVAS_WIN32_H_
#define PRINT_DRAWING_GDI_CANVAS_WIN32_H_

#include <windows.h>
// After windows.h, which it needs.
#include <usp10.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sheet_canvas.h"

// The calls by which a canvas starts, ends and abandons its document and its
// pages, and has a group shaped: the system's own, unless a test watches
// them. Wine neither shows a document left open at the end nor a group
// shaped without the system's fallback fonts, so these are seen here.
struct GdiCalls {
  std::function<int(HDC, const DOCINFOW*)> start_doc = StartDocW;
  std::function<int(HDC)> start_page = StartPage;
  std::function<int(HDC)> end_page = EndPage;
  std::function<int(HDC)> end_doc = EndDoc;
  std::function<int(HDC)> abort_doc = AbortDoc;
  // ScriptStringAnalyse for `length` characters of `text` with `flags`, its
  // glyph buffer sized for them, the rest of its arguments unused.
  std::function<HRESULT(HDC, const wchar_t* text, int length, DWORD flags, SCRIPT_STRING_ANALYSIS*)>
      analyse = [](HDC dc, const wchar_t* text, int length, DWORD flags,
                   SCRIPT_STRING_ANALYSIS* analysis) {
        return ScriptStringAnalyse(dc, text, length, length * 3 / 2 + 16, -1, flags, 0, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, analysis);
      };
};

// A document of sheets on the printer whose device context `dc` is, named
// `title`, started: each sheet's 80 by 66 grid on its printable area, in a
// fixed-pitch font made for the cells. It owns `dc` from here on, and
// deletes it, whether the document could be started or not. Null when it
// cannot be started; `failure` then says why, naming the printer `label`.
std::unique_ptr<SheetCanvas> open_gdi_canvas(HDC dc, const std::string& label,
                                             std::string_view title, std::string& failure,
                                             GdiCalls calls = {});

#endif  // PRINT_DRAWING_GDI_CANVAS_WIN32_H_
