/*
 * Writes whole buffers to a descriptor despite short writes, and words errors for messages.
 */
#include "fd_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

bool write_all(int fd, const void* bytes, std::size_t count) {
  const auto* next = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    const ssize_t written = ::write(fd, next, count);
    if (written > 0) {
      next += written;
      count -= static_cast<std::size_t>(written);
    } else if (written == 0) {
      // A write that takes nothing sets no errno, and trying again might never end.
      errno = EIO;
      return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::string describe(std::string_view name, int error) {
  return std::string(name) + ": " + std::strerror(error);
}
