#ifndef PRINT_DRAWING_GDI_CANVAS_WIN32_H_
#define PRINT_DRAWING_GDI_CANVAS_WIN32_H_

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "sheet_canvas.h"

// A document of sheets on the printer whose device context `dc` is, named
// `title`, started: each sheet's 80 by 66 grid on its printable area, in a
// fixed-pitch font made for the cells. It owns `dc` from here on, and
// deletes it, whether the document could be started or not. Null when it
// cannot be started; `failure` then says why, naming the printer `label`.
std::unique_ptr<SheetCanvas> open_gdi_canvas(HDC dc, const std::string& label,
                                             std::string_view title, std::string& failure);

#endif  // PRINT_DRAWING_GDI_CANVAS_WIN32_H_
