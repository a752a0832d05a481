#include "file_source.h"

#include <windows.h>

#include "wide_text.h"

namespace {

// The handle itself stands in the descriptor's place: Windows keeps a
// handle's significant bits in 32, for 32-bit programs' sake. No C runtime
// descriptor is taken, so none can fill the place of a closed standard stream.
HANDLE handle_of(int fd) { return LongToHandle(fd); }

}  // namespace

FileSource::~FileSource() {
  if (fd_ >= 0) CloseHandle(handle_of(fd_));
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
  fd_ = HandleToLong(handle);
  fill();
  held_ = true;
  return error_ == 0;
}

bool FileSource::fill() {
  DWORD count = 0;
  if (!ReadFile(handle_of(fd_), buffer_, sizeof buffer_, &count, nullptr)) {
    // A pipe whose writer has gone has simply ended.
    if (GetLastError() != ERROR_BROKEN_PIPE) error_ = static_cast<int>(GetLastError());
    count = 0;
  }
  end_ = count;
  return end_ > 0;
}

bool FileSource::readable_now() const {
  const HANDLE handle = handle_of(fd_);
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
