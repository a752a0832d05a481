/*
 * Makes the same helpers out of Win32 handles, wrapped by system_handle for the caller and
 * unwrapped by handle_of when closed.
 */
#include "test_pipes.h"

#include <windows.h>

#include "system_handle-win32.h"

SystemHandle pipe_holding(const std::string& input) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  // Large enough for every input of the tests: the write must not wait.
  if (!CreatePipe(&read_end, &write_end, nullptr, 1 << 16)) return {};
  DWORD written = 0;
  const bool whole =
      WriteFile(write_end, input.data(), static_cast<DWORD>(input.size()), &written, nullptr) &&
      written == input.size();
  // Closed whether or not the write succeeded: while a write end is open, a reader past the input
  // would wait instead of seeing the pipe's end.
  CloseHandle(write_end);
  if (whole) return system_handle(read_end);
  CloseHandle(read_end);
  return {};
}

SystemHandle discarding_output() {
  const HANDLE handle = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return system_handle(handle);
}

void close_test_handle(SystemHandle handle) { CloseHandle(handle_of(handle)); }
