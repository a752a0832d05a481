#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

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
  bool close() override {
    if (fd_ < 0) return closed_well_;
    const bool flushed = writer_.flush();
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    closed_well_ = flushed && closed;
    return closed_well_;
  }

 private:
  int fd_;
  FdWriter writer_;
  bool closed_well_ = false;
};

}  // namespace

std::unique_ptr<OutputFile> create_output_file(const char* name) {
  const int fd =
      open_without_waiting(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<FdOutputFile>(fd);
}
