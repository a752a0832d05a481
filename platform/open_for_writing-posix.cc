#include "open_for_writing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

OpenedFile open_for_writing(const std::string& path, WriteMode mode) {
  const int how = mode == WriteMode::replace ? O_CREAT | O_TRUNC : O_APPEND;
  // O_NONBLOCK for the open alone, cleared again for the writes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | how, 0666);
  if (fd < 0) return {SystemHandle{}, errno};
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int error = errno;
    ::close(fd);
    return {SystemHandle{}, error};
  }
  return {SystemHandle{fd}};
}
