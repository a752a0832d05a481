#include "device.h"

#include <windows.h>

#include "fd_output.h"
#include "wide_text.h"

namespace {

// The handle itself stands in the descriptor's place: Windows keeps a
// handle's significant bits in 32, for 32-bit programs' sake. No C runtime
// descriptor is taken, so none can fill the place of a closed standard stream.
HANDLE handle_of(int fd) { return LongToHandle(fd); }

}  // namespace

// PRN and LPT1 to LPT9 are taken like any path: Windows names its own devices.
std::unique_ptr<DevicePrinter> DevicePrinter::open(const std::string& path, std::string& failure) {
  const HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    failure = describe(path, static_cast<int>(GetLastError()));
    return nullptr;
  }
  // A file takes each job at its end, as a printer takes one after another.
  if (GetFileType(handle) == FILE_TYPE_DISK) {
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(handle, end, nullptr, FILE_END)) {
      failure = describe(path, static_cast<int>(GetLastError()));
      CloseHandle(handle);
      return nullptr;
    }
  }
  return std::unique_ptr<DevicePrinter>(new DevicePrinter(path, HandleToLong(handle)));
}

DevicePrinter::~DevicePrinter() {
  if (fd_ >= 0) CloseHandle(handle_of(fd_));
}

void DevicePrinter::fail(int error) { failure_ = describe(path_, error); }

bool DevicePrinter::write(const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    DWORD written = 0;
    if (!WriteFile(handle_of(fd_), bytes, static_cast<DWORD>(count), &written, nullptr)) {
      fail(static_cast<int>(GetLastError()));
      return false;
    }
    if (written == 0) {
      fail(ERROR_WRITE_FAULT);
      return false;
    }
    bytes += written;
    count -= written;
  }
  return true;
}

bool DevicePrinter::finish() {
  // Every byte has been written through; closing can still report a failure.
  const int fd = fd_;
  fd_ = -1;
  if (CloseHandle(handle_of(fd))) return true;
  fail(static_cast<int>(GetLastError()));
  return false;
}

bool device_present(const std::string& path) {
  return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES ||
         GetLastError() != ERROR_FILE_NOT_FOUND;
}

// Windows has no printer device of its own to try: its default printer is the usual one.
const std::vector<std::string>& usual_devices() {
  static const std::vector<std::string> devices;
  return devices;
}
