/*
 * Writes whole buffers despite short or interrupted writes, and opens paths without blocking.
 */
#include "fd_io.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

int write_all(int fd, const char* data, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t result = ::write(fd, data + written, size - written);
    if (result > 0) {
      written += static_cast<std::size_t>(result);
    } else if (result == 0) {
      return EIO;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

int open_without_waiting(const char* path, int flags, mode_t mode) {
  // With O_NONBLOCK, opening a FIFO that has no reader fails instead of waiting; clearing it
  // afterwards spares write_all from EAGAIN.
  const int fd = ::open(path, flags | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  const int status_flags = fcntl(fd, F_GETFL);
  if (status_flags < 0 || fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) < 0) {
    // close may overwrite errno.
    const int saved_errno = errno;
    ::close(fd);
    errno = saved_errno;
    return -1;
  }
  return fd;
}
