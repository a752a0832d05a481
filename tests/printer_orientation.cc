// Sets a Windows printer's default orientation, as its properties in the
// printers list set it, so that programs printing with the printer's own
// defaults get turned sheets.
//
//   printer_orientation PRINTER landscape|portrait

#include <windows.h>

#include <cstdio>
#include <string_view>
#include <vector>

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "printer_orientation: %s (%lu)\n", what, GetLastError());
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 ||
      (std::wstring_view(argv[2]) != L"landscape" && std::wstring_view(argv[2]) != L"portrait")) {
    std::fputs("usage: printer_orientation PRINTER landscape|portrait\n", stderr);
    return 2;
  }
  wchar_t* const name = argv[1];
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, &access)) return fail("cannot open the printer");
  // The driver's whole device mode, its private part included, as it stands.
  const LONG size = DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0);
  if (size <= 0) return fail("no device mode");
  std::vector<char> buffer(static_cast<std::size_t>(size));
  auto* const mode = reinterpret_cast<DEVMODEW*>(buffer.data());
  if (DocumentPropertiesW(nullptr, printer, name, mode, nullptr, DM_OUT_BUFFER) != IDOK) {
    return fail("cannot read the device mode");
  }
  mode->dmFields |= DM_ORIENTATION;
  mode->dmOrientation =
      std::wstring_view(argv[2]) == L"landscape" ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  // The driver merges the change into its own copy.
  if (DocumentPropertiesW(nullptr, printer, name, mode, mode, DM_IN_BUFFER | DM_OUT_BUFFER) !=
      IDOK) {
    return fail("the driver refuses the device mode");
  }
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed == 0 || !GetPrinterW(printer, 2, info.data(), needed, &needed)) {
    return fail("cannot read the printer");
  }
  auto* const details = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  details->pDevMode = mode;
  // No security descriptor: the printer's own stays as it is.
  details->pSecurityDescriptor = nullptr;
  if (!SetPrinterW(printer, 2, info.data(), 0)) return fail("cannot set the printer");
  ClosePrinter(printer);
  return 0;
}
