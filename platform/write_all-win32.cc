/*
 * Writes bytes with WriteFile and console text with WriteConsoleW, in loops that move on by what
 * the system reports taken, and returns failures as Windows error codes.
 */
#include "write_all.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "system_handle-win32.h"
#include "wide_text-win32.h"

int write_all(SystemHandle handle, const void* bytes, std::size_t count) {
  if (!handle.is_open()) return ERROR_INVALID_HANDLE;
  const auto* next = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    DWORD written = 0;
    // The minimum is taken before the cast, since a count of 2^32 cast first would become 0.
    const DWORD chunk = static_cast<DWORD>(std::min(count, largest_write));
    if (!WriteFile(handle_of(handle), next, chunk, &written, nullptr)) {
      return static_cast<int>(GetLastError());
    }
    // Without this, a success that takes nothing would repeat for ever.
    if (written == 0) return ERROR_WRITE_FAULT;
    next += written;
    count -= written;
  }
  return 0;
}

int write_text(SystemHandle handle, std::string_view text) {
  DWORD mode = 0;
  // GetConsoleMode fails for a pipe or file, which sends the bytes on unconverted; a missing
  // stream gets its error from write_all.
  if (!handle.is_open() || !GetConsoleMode(handle_of(handle), &mode)) {
    return write_all(handle, text.data(), text.size());
  }
  const std::wstring wide = widen(text);
  // Counts UTF-16 units, as WriteConsoleW does, not bytes of the text.
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min(wide.size() - done, largest_write));
    if (!WriteConsoleW(handle_of(handle), wide.data() + done, chunk, &written, nullptr)) {
      return static_cast<int>(GetLastError());
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  return 0;
}

int close_handle(SystemHandle handle) {
  if (CloseHandle(handle_of(handle))) return 0;
  const DWORD error = GetLastError();
  // 0 would read as success, so a failed close never returns it.
  return error != 0 ? static_cast<int>(error) : ERROR_WRITE_FAULT;
}
