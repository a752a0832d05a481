// Standard input through read() and poll().

#include "standard_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

StandardConsole::StandardConsole(SystemHandle input, SystemHandle output)
    : input_(input),
      input_is_terminal_(isatty(static_cast<int>(input.value)) == 1),
      output_(output) {}

bool StandardConsole::fill(ReadMode mode) {
  if (at_end_) return false;
  const int fd = static_cast<int>(input_.value);
  ssize_t result;
  for (;;) {
    // A key read takes one byte from a terminal: what follows in its queue
    // belongs to later reads, which may want the terminal's line editing.
    const std::size_t wanted = mode == ReadMode::key && input_is_terminal_ ? 1 : sizeof buffer_;
    result = ::read(fd, buffer_, wanted);
    if (result >= 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      input_error_ = errno;
      break;
    }
    // A caller handed over a non-blocking input: wait for it as a blocking
    // read would.
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0 && errno != EINTR) {
      input_error_ = errno;
      break;
    }
  }
  if (result <= 0) {
    // The end stays the end: later reads wait for nothing.
    at_end_ = true;
    return false;
  }
  begin_ = 0;
  end_ = static_cast<std::size_t>(result);
  return true;
}

std::optional<unsigned char> StandardConsole::peek_soon(int wait_ms) {
  if (begin_ == end_) {
    if (at_end_) return std::nullopt;
    pollfd input{static_cast<int>(input_.value), POLLIN, 0};
    int ready;
    do {
      ready = poll(&input, 1, wait_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0 || !fill(ReadMode::key)) return std::nullopt;
  }
  return buffer_[begin_];
}
