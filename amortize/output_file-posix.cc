#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "fd_writer.h"

namespace {

// open() that never waits: O_NONBLOCK is set for the open alone, so a FIFO
// with no reader fails at once instead of hanging the program, and is
// cleared again for the writes. -1 with errno set on failure.
int open_without_waiting(const char* path, int flags, mode_t mode) {
  const int fd = ::open(path, flags | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  const int status_flags = fcntl(fd, F_GETFL);
  if (status_flags < 0 || fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) < 0) {
    const int saved_errno = errno;
    ::close(fd);
    errno = saved_errno;
    return -1;
  }
  return fd;
}

class FdOutputFile : public OutputFile {
 public:
  explicit FdOutputFile(int fd) : fd_(fd), writer_(fd) {}
  ~FdOutputFile() override { close(); }

  void write(std::string_view text) override { writer_.write(text); }
  bool flush() override { return writer_.flush(); }
  int close() override {
    if (fd_ < 0) return close_error_;
    close_error_ = writer_.flush() ? 0 : writer_.error();
    if (::close(fd_) != 0 && close_error_ == 0) close_error_ = errno;
    fd_ = -1;
    return close_error_;
  }

 private:
  int fd_;
  FdWriter writer_;
  int close_error_ = 0;
};

}  // namespace

CreatedFile create_output_file(const char* name) {
  const int fd =
      open_without_waiting(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return {nullptr, errno};
  return {std::make_unique<FdOutputFile>(fd)};
}
