// Print jobs through Windows' printers: the laid-out sheets are drawn on
// the printer's device context by the GDI canvas.
#include "spooler.h"

#include <windows.h>

#include <memory>
#include <string_view>

#include "drawn_printer.h"
#include "error_reason.h"
#include "gdi_canvas-win32.h"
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
  std::string drawing_failure;
  std::unique_ptr<SheetCanvas> canvas = open_gdi_canvas(dc, label, title, drawing_failure);
  if (canvas == nullptr) {
    failure = {drawing_failure};
    return nullptr;
  }
  return std::make_unique<DrawnPrinter>(std::move(canvas));
}
