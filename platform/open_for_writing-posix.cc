#include "open_for_writing.h"

#include <fcntl.h>
#include <sys/file.h>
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
  // Two jobs to one file one after the other, never mixed: the lock is the
  // open file's, so it goes when the file is closed, however the program
  // ends. A file that takes no lock (some network file systems) is written
  // as before.
  if (mode == WriteMode::append) {
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  return {SystemHandle{fd}};
}
