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
  if (copy_fd_ >= 0) CloseHandle(handle_of(copy_fd_));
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
  return error_ == 0;
}

bool FileSource::fill() {
  DWORD count = 0;
  if (!ReadFile(handle_of(fd_), buffer_, sizeof buffer_, &count, nullptr)) {
    // A pipe whose writer has gone has simply ended.
    if (GetLastError() != ERROR_BROKEN_PIPE) error_ = static_cast<int>(GetLastError());
    count = 0;
  }
  begin_ = 0;
  end_ = count;
  return end_ > 0;
}

bool FileSource::rereadable() const { return GetFileType(handle_of(fd_)) == FILE_TYPE_DISK; }

bool FileSource::start_copy() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) {
    error_ = static_cast<int>(GetLastError());
    copy_name_ = "temporary copy";
    copy_failed_ = true;
    return false;
  }
  copy_name_ = "temporary copy in " + narrow(std::wstring_view(folder, length));
  wchar_t path[MAX_PATH];
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (GetTempFileNameW(folder, L"prt", 0, path) != 0) {
    // Deleted when its handle closes, however the program ends; the system
    // keeps it in its cache where it can rather than writing it out.
    handle = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      DeleteFileW(path);
      SetLastError(error);
    }
  }
  if (handle == INVALID_HANDLE_VALUE) {
    error_ = static_cast<int>(GetLastError());
    copy_failed_ = true;
    return false;
  }
  copy_fd_ = HandleToLong(handle);
  return true;
}

bool FileSource::add_to_copy(const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    DWORD written = 0;
    if (!WriteFile(handle_of(copy_fd_), bytes, static_cast<DWORD>(count), &written, nullptr)) {
      error_ = static_cast<int>(GetLastError());
      copy_failed_ = true;
      return false;
    }
    bytes += written;
    count -= written;
  }
  return true;
}

bool FileSource::restart() {
  if (copy_fd_ >= 0) {
    CloseHandle(handle_of(fd_));
    fd_ = copy_fd_;
    copy_fd_ = -1;
  }
  if (SetFilePointer(handle_of(fd_), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    error_ = static_cast<int>(GetLastError());
    return false;
  }
  fill();
  return error_ == 0;
}
