#include "open_for_writing.h"

#include <windows.h>

#include "system_handle-win32.h"
#include "wide_text-win32.h"

// Windows' opens never wait for a reader. PRN and LPT1 to LPT9 are taken
// like any path: Windows names its own devices.
OpenedFile open_for_writing(const std::string& path, WriteMode mode) {
  const bool replace = mode == WriteMode::replace;
  // A file appended to is shared for writing too: the lock below, not a
  // refusal to share, keeps two jobs apart.
  const DWORD sharing =
      replace ? FILE_SHARE_READ | FILE_SHARE_DELETE : FILE_SHARE_READ | FILE_SHARE_WRITE;
  const HANDLE handle =
      CreateFileW(widen(path).c_str(), GENERIC_WRITE, sharing, nullptr,
                  replace ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {SystemHandle{}, static_cast<int>(GetLastError())};
  // A file appended to takes each write at its end, as a printer takes one
  // job after another: the whole file is locked for this job, waiting for
  // one that holds it, and its end is found once the lock is had. The lock
  // goes with the handle, however the program ends.
  if (!replace && GetFileType(handle) == FILE_TYPE_DISK) {
    OVERLAPPED whole{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
      const int error = static_cast<int>(GetLastError());
      CloseHandle(handle);
      return {SystemHandle{}, error};
    }
    const LARGE_INTEGER end{};
    if (!SetFilePointerEx(handle, end, nullptr, FILE_END)) {
      const int error = static_cast<int>(GetLastError());
      CloseHandle(handle);
      return {SystemHandle{}, error};
    }
  }
  return {system_handle(handle)};
}
