#include "device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fd_output.h"

std::unique_ptr<DevicePrinter> DevicePrinter::open(const std::string& path, std::string& failure) {
  // O_NONBLOCK only for the open: a FIFO with no reader is no printer,
  // rather than a wait without end. A regular file takes each job at its end.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    failure = describe(path, errno);
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    failure = describe(path, errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<DevicePrinter>(new DevicePrinter(path, fd));
}

DevicePrinter::~DevicePrinter() {
  if (fd_ >= 0) ::close(fd_);
}

void DevicePrinter::fail(int error) { failure_ = describe(path_, error); }

bool DevicePrinter::write(const unsigned char* bytes, std::size_t count) {
  if (write_all(fd_, bytes, count)) return true;
  fail(errno);
  return false;
}

bool DevicePrinter::finish() {
  // Every byte has been written through; close can still report a failure.
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) == 0) return true;
  fail(errno);
  return false;
}

bool device_present(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 || errno != ENOENT;
}

const std::vector<std::string>& usual_devices() {
  static const std::vector<std::string> devices = {"/dev/usb/lp0", "/dev/lp0"};
  return devices;
}
