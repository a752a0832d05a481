/*
 * Creates the output file through the Windows API, which takes a wide name and gives a sharing
 * mode, then wraps the handle in a C runtime descriptor for output_file_on. Failures come back as
 * Windows error codes beside a null file.
 */
#include "output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

namespace {

std::wstring wide_from_utf8(const char* text) {
  // The length -1 makes the size count the terminator: "amortize.txt" gives 13, and 12 remain
  // after pop_back.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
  wide.pop_back();  // the terminating L'\0'
  return wide;
}

}  // namespace

CreatedFile create_output_file(const char* name) {
  const std::wstring wide_name = wide_from_utf8(name);
  if (wide_name.empty()) return {nullptr, ERROR_INVALID_NAME};
  // Others may read the file while it is written, as they may on Linux.
  const HANDLE handle =
      CreateFileW(wide_name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {nullptr, static_cast<int>(GetLastError())};
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
  // The descriptor takes over the handle only on success, so here it must still be closed.
  if (fd < 0) {
    CloseHandle(handle);
    return {nullptr, ERROR_TOO_MANY_OPEN_FILES};
  }
  return {output_file_on(fd)};
}
