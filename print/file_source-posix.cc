#include "file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "fd_output.h"

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
  if (copy_fd_ >= 0) ::close(copy_fd_);
}

bool FileSource::open(const char* path) {
  fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  fill();
  return error_ == 0;
}

bool FileSource::fill() {
  ssize_t count;
  do {
    count = ::read(fd_, buffer_, sizeof buffer_);
  } while (count < 0 && errno == EINTR);
  if (count < 0) error_ = errno;
  begin_ = 0;
  end_ = count > 0 ? static_cast<std::size_t>(count) : 0;
  return end_ > 0;
}

bool FileSource::rereadable() const {
  struct stat status {};
  return ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
}

bool FileSource::start_copy() {
  const char* folder = std::getenv("TMPDIR");
  const std::string directory = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  copy_name_ = "temporary copy in " + directory;
  std::string path = directory + "/print-XXXXXX";
  copy_fd_ = ::mkostemp(path.data(), O_CLOEXEC);
  if (copy_fd_ < 0) {
    error_ = errno;
    copy_failed_ = true;
    return false;
  }
  // Nothing is left behind however the program ends.
  ::unlink(path.c_str());
  return true;
}

bool FileSource::add_to_copy(const unsigned char* bytes, std::size_t count) {
  if (write_all(copy_fd_, bytes, count)) return true;
  error_ = errno;
  copy_failed_ = true;
  return false;
}

bool FileSource::restart() {
  if (copy_fd_ >= 0) {
    ::close(fd_);
    fd_ = copy_fd_;
    copy_fd_ = -1;
  }
  if (::lseek(fd_, 0, SEEK_SET) != 0) {
    error_ = errno;
    return false;
  }
  fill();
  return error_ == 0;
}
