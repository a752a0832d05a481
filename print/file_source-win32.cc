#include "file_source.h"

#include <windows.h>

#include "system_handle-win32.h"
#include "wide_text-win32.h"

FileSource::~FileSource() {
  if (handle_.is_open()) CloseHandle(handle_of(handle_));
}

bool FileSource::open(const char* path) {
  // Others may go on reading and writing the file while it prints.
  const HANDLE handle =
      CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error_ = static_cast<int>(GetLastError());
    return false;
  }
  handle_ = system_handle(handle);
  fill();
  held_ = true;
  return error_ == 0;
}

bool FileSource::fill() {
  DWORD count = 0;
  if (!ReadFile(handle_of(handle_), buffer_, sizeof buffer_, &count, nullptr)) {
    // A pipe whose writer has gone has simply ended.
    if (GetLastError() != ERROR_BROKEN_PIPE) error_ = static_cast<int>(GetLastError());
    count = 0;
  }
  end_ = count;
  return end_ > 0;
}

bool FileSource::readable_now() const {
  const HANDLE handle = handle_of(handle_);
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return true;
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return available > 0;
      // A pipe whose writer has gone reads its end at once.
      return GetLastError() == ERROR_BROKEN_PIPE;
    }
    default:
      // A console or another device may wait for its input.
      return false;
  }
}
