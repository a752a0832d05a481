#include "fd_io.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

int write_all(int fd, const char* data, std::size_t size) {
  const intptr_t os_handle = _get_osfhandle(fd);
  // -2: a standard stream the program was started without.
  if (os_handle == -1 || os_handle == -2) return ERROR_INVALID_HANDLE;
  const HANDLE handle = reinterpret_cast<HANDLE>(os_handle);
  std::size_t written = 0;
  while (written < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - written, 1 << 30));
    DWORD done = 0;
    if (!WriteFile(handle, data + written, chunk, &done, nullptr)) {
      return static_cast<int>(GetLastError());
    }
    if (done == 0) return ERROR_WRITE_FAULT;
    written += done;
  }
  return 0;
}

int close_fd(int fd) {
  if (_close(fd) == 0) return 0;
  const DWORD error = GetLastError();
  return error != 0 ? static_cast<int>(error) : ERROR_WRITE_FAULT;
}

std::string error_text(int error) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring wide = length > 0 ? std::wstring(message, length) : std::wstring();
  LocalFree(message);
  // The system's texts end with a line end of their own.
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) {
    wide.pop_back();
  }
  if (wide.empty()) return "error " + std::to_string(static_cast<unsigned long>(error));
  // In the console's code page, so that the console shows it as written;
  // without a console that is 0, the system's ANSI code page.
  const UINT code_page = GetConsoleOutputCP();
  const int wide_size = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(code_page, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), wide_size, text.data(), size, nullptr, nullptr);
  return text;
}
