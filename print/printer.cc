#include "printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

std::vector<std::string> printer_paths(const char* prn) {
  if (prn != nullptr && *prn != '\0') return {prn};
  return {"/dev/usb/lp0", "/dev/lp0"};
}

int open_printer(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    // O_NONBLOCK only for the open: a FIFO with no reader is no printer,
    // rather than a wait without end. A regular file takes each job at its end.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return fd;
    close(fd);
  }
  return -1;
}

bool PrinterSink::write(const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd_, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    } else if (written == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}
