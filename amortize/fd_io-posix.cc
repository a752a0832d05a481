/*
 * Sends whole buffers through POSIX write, resuming after short or interrupted writes, and turns
 * failures into errno codes.
 */
#include "fd_io.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>

int write_all(int fd, const char* data, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t result = ::write(fd, data + written, size - written);
    if (result > 0) {
      written += static_cast<std::size_t>(result);
    } else if (result == 0) {
      // A zero result sets no errno, and retrying might loop forever.
      return EIO;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

int close_fd(int fd) { return ::close(fd) == 0 ? 0 : errno; }

std::string error_text(int error) { return std::strerror(error); }
