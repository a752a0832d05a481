#include "output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "fd_writer.h"

namespace {

class HandleOutputFile : public OutputFile {
 public:
  explicit HandleOutputFile(int fd) : fd_(fd), writer_(fd) {}
  ~HandleOutputFile() override { close(); }

  void write(std::string_view text) override { writer_.write(text); }
  bool flush() override { return writer_.flush(); }
  bool close() override {
    if (fd_ < 0) return closed_well_;
    const bool flushed = writer_.flush();
    const bool closed = _close(fd_) == 0;
    fd_ = -1;
    closed_well_ = flushed && closed;
    return closed_well_;
  }

 private:
  int fd_;
  FdWriter writer_;
  bool closed_well_ = false;
};

std::wstring wide_from_utf8(const char* text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
  wide.pop_back();  // the terminating L'\0'
  return wide;
}

}  // namespace

std::unique_ptr<OutputFile> create_output_file(const char* name) {
  const std::wstring wide_name = wide_from_utf8(name);
  if (wide_name.empty()) return nullptr;
  // Others may read the file while it is written, as they may on Linux.
  const HANDLE handle =
      CreateFileW(wide_name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  return std::make_unique<HandleOutputFile>(fd);
}
