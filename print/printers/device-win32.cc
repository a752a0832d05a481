#include "device.h"

#include <windows.h>

#include "wide_text-win32.h"

bool device_present(const std::string& path) {
  return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES ||
         GetLastError() != ERROR_FILE_NOT_FOUND;
}

Mend missing_device_mend() { return Mend::windows_capture_file; }

// Windows has no printer device of its own to try: its default printer is the usual one.
const std::vector<std::string>& usual_devices() {
  static const std::vector<std::string> devices;
  return devices;
}
