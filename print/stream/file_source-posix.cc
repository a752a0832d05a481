#include "file_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

FileSource::~FileSource() {
  if (handle_.is_open()) ::close(static_cast<int>(handle_.value));
  if (copy_.is_open()) ::close(static_cast<int>(copy_.value));
}

bool FileSource::open(const char* path) {
  handle_ = SystemHandle{::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY)};
  if (!handle_.is_open()) {
    error_ = errno;
    return false;
  }
  regular_file_ = rereadable();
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
  end_ = count > 0 ? static_cast<std::size_t>(count) : 0;
  return end_ > 0;
}

bool FileSource::rereadable() const {
  struct stat status {};
  return ::fstat(static_cast<int>(handle_.value), &status) == 0 && S_ISREG(status.st_mode);
}

bool FileSource::start_copy() {
  const char* folder = std::getenv("TMPDIR");
  const std::string directory = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  copy_name_ = "temporary copy in " + directory;
  std::string path = directory + "/print-XXXXXX";
  copy_ = SystemHandle{::mkostemp(path.data(), O_CLOEXEC)};
  if (!copy_.is_open()) {
    error_ = errno;
    copy_failed_ = true;
    return false;
  }
  // Nothing is left behind however the program ends.
  ::unlink(path.c_str());
  return true;
}

bool FileSource::restart() {
  if (copy_.is_open()) {
    ::close(static_cast<int>(handle_.value));
    handle_ = copy_;
    copy_ = SystemHandle{};
    regular_file_ = true;
  }
  if (::lseek(static_cast<int>(handle_.value), 0, SEEK_SET) != 0) {
    error_ = errno;
    return false;
  }
  fill();
  held_ = true;
  return error_ == 0;
}

bool FileSource::readable_now() const {
  // A pipe or a terminal is ready when it has input, or has ended.
  pollfd input{static_cast<int>(handle_.value), POLLIN, 0};
  return ::poll(&input, 1, 0) == 1;
}
