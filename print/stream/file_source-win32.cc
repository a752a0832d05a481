#include "file_source.h"

#include <windows.h>

#include "system_handle-win32.h"
#include "wide_text-win32.h"

FileSource::~FileSource() {
  if (handle_.is_open()) CloseHandle(handle_of(handle_));
  if (copy_.is_open()) CloseHandle(handle_of(copy_));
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
  regular_file_ = rereadable();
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

bool FileSource::rereadable() const { return GetFileType(handle_of(handle_)) == FILE_TYPE_DISK; }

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
  copy_ = system_handle(handle);
  return true;
}

bool FileSource::restart() {
  if (copy_.is_open()) {
    CloseHandle(handle_of(handle_));
    handle_ = copy_;
    copy_ = SystemHandle{};
    regular_file_ = true;
  }
  if (SetFilePointer(handle_of(handle_), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    error_ = static_cast<int>(GetLastError());
    return false;
  }
  fill();
  held_ = true;
  return error_ == 0;
}

bool FileSource::readable_now() const {
  const HANDLE handle = handle_of(handle_);
  switch (GetFileType(handle)) {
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
