#include "file_source.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

FileSource::~FileSource() {
  if (handle_.is_open()) ::close(static_cast<int>(handle_.value));
}

bool FileSource::open(const char* path) {
  handle_ = SystemHandle{::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY)};
  if (!handle_.is_open()) {
    error_ = errno;
    return false;
  }
  fill();
  held_ = true;
  return error_ == 0;
}

bool FileSource::fill() {
  ssize_t count;
  do {
    count = ::read(static_cast<int>(handle_.value), buffer_, sizeof buffer_);
  } while (count < 0 && errno == EINTR);
  if (count < 0) error_ = errno;
  // An error and the end of the file both give 0 here; error_ tells them apart.
  end_ = count > 0 ? static_cast<std::size_t>(count) : 0;
  return end_ > 0;
}

bool FileSource::readable_now() const {
  // A regular file is always ready; a pipe or a terminal is when it has
  // input, or has ended.
  pollfd input{static_cast<int>(handle_.value), POLLIN, 0};
  return ::poll(&input, 1, 0) == 1;
}
