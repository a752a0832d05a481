#include "write_all.h"

#include <windows.h>

#include <string>

#include "system_handle-win32.h"
#include "wide_text-win32.h"
#include "write_parts.h"

int write_all(SystemHandle handle, const void* bytes, std::size_t count) {
  if (!handle.is_open()) return ERROR_INVALID_HANDLE;
  return write_in_parts(
      static_cast<const unsigned char*>(bytes), count, ERROR_WRITE_FAULT,
      [handle](const unsigned char* next, std::size_t chunk, std::size_t& taken) {
        DWORD written = 0;
        if (!WriteFile(handle_of(handle), next, static_cast<DWORD>(chunk), &written, nullptr)) {
          return static_cast<int>(GetLastError());
        }
        taken = written;
        return 0;
      });
}

int write_text(SystemHandle handle, std::string_view text) {
  DWORD mode = 0;
  if (!handle.is_open() || !GetConsoleMode(handle_of(handle), &mode)) {
    return write_all(handle, text.data(), text.size());
  }
  const std::wstring wide = widen(text);
  return write_in_parts(
      wide.data(), wide.size(), ERROR_WRITE_FAULT,
      [handle](const wchar_t* next, std::size_t chunk, std::size_t& taken) {
        DWORD written = 0;
        if (!WriteConsoleW(handle_of(handle), next, static_cast<DWORD>(chunk), &written, nullptr)) {
          return static_cast<int>(GetLastError());
        }
        taken = written;
        return 0;
      });
}

int close_handle(SystemHandle handle) {
  if (CloseHandle(handle_of(handle))) return 0;
  const DWORD error = GetLastError();
  // 0 would read as success, so a failed close never returns it.
  return error != 0 ? static_cast<int>(error) : ERROR_WRITE_FAULT;
}
