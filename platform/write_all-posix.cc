#include "write_all.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

int write_all(SystemHandle handle, const void* bytes, std::size_t count) {
  const auto* next = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    const ssize_t written =
        ::write(static_cast<int>(handle.value), next, std::min(count, largest_write));
    if (written > 0) {
      next += written;
      count -= static_cast<std::size_t>(written);
    } else if (written == 0) {
      return EIO;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A caller handed over a non-blocking pipe: wait for room, as a
      // blocking write would. A failed wait is reported as the write's.
      pollfd room{static_cast<int>(handle.value), POLLOUT, 0};
      if (poll(&room, 1, -1) < 0 && errno != EINTR) return errno;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

int write_text(SystemHandle handle, std::string_view text) {
  return write_all(handle, text.data(), text.size());
}

int close_handle(SystemHandle handle) {
  return ::close(static_cast<int>(handle.value)) == 0 ? 0 : errno;
}
