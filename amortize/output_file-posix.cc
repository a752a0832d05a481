#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace

CreatedFile create_output_file(const char* name) {
  const int fd =
      open_without_waiting(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return {nullptr, errno};
  return {output_file_on(fd)};
}
