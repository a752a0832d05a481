#include "standard_console.h"

#include <unistd.h>

#include <cerrno>

#include "terminal.h"

StandardConsole::StandardConsole(int input_fd, int output_fd)
    : input_fd_(input_fd), input_is_terminal_(isatty(input_fd) == 1), output_(output_fd) {}

void StandardConsole::write(std::string_view text) { output_.write(text); }

bool StandardConsole::flush() { return output_.flush(); }

std::optional<unsigned char> StandardConsole::read_key() { return next_byte(ReadMode::key); }

std::optional<unsigned char> StandardConsole::read_line_byte() { return next_byte(ReadMode::line); }

std::optional<unsigned char> StandardConsole::next_byte(ReadMode mode) {
  // The question is on the screen before its answer is taken, and nobody
  // sees a question that could not be written, so then no answer is taken.
  if (!output_.flush()) return std::nullopt;
  if (begin_ == end_) {
    if (at_end_) return std::nullopt;
    ssize_t result;
    do {
      if (mode == ReadMode::key && input_is_terminal_) {
        // Only one byte: what follows in the terminal's queue belongs to
        // later reads, which may want the terminal's line editing.
        const KeyModeGuard guard(input_fd_);
        result = ::read(input_fd_, buffer_, 1);
      } else {
        result = ::read(input_fd_, buffer_, sizeof buffer_);
      }
    } while (result < 0 && errno == EINTR);
    if (result <= 0) {
      // The end stays the end: later reads wait for nothing.
      at_end_ = true;
      return std::nullopt;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(result);
  }
  return buffer_[begin_++];
}
