#include "standard_console.h"

#include "terminal.h"

namespace {

constexpr unsigned char escape = 0x1b;
// How long the rest of an escape sequence may take to come from a
// terminal: it is sent at once, but a slow line may split it.
constexpr int sequence_wait_ms = 50;

}  // namespace

void StandardConsole::write(std::string_view text) { output_.write(text); }

bool StandardConsole::flush() { return output_.flush(); }

std::optional<unsigned char> StandardConsole::read_key() {
  if (!output_.flush()) return std::nullopt;
  // Single keys only from what the terminal still holds: bytes already
  // queued were typed ahead as lines.
  std::optional<KeyModeGuard> key_mode;
  if (begin_ == end_ && !at_end_ && input_is_terminal_) key_mode.emplace(input_);
  const std::optional<unsigned char> key = next_byte(ReadMode::key);
  if (key == escape) take_rest_of_escape_sequence(key_mode ? sequence_wait_ms : 0);
  return key;
}

std::optional<unsigned char> StandardConsole::read_line_byte() {
  // The question is on the screen before its answer is taken, and nobody
  // sees a question that could not be written, so then no answer is taken.
  if (!output_.flush()) return std::nullopt;
  return next_byte(ReadMode::line);
}

std::optional<unsigned char> StandardConsole::next_byte(ReadMode mode) {
  if (begin_ == end_ && !fill(mode)) return std::nullopt;
  return buffer_[begin_++];
}

// ESC, then [ or O, parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F
// and one final byte 0x40-0x7E: what an arrow or function key sends. A byte
// that does not fit is not taken; it is the next key.
void StandardConsole::take_rest_of_escape_sequence(int wait_ms) {
  std::optional<unsigned char> byte = peek_soon(wait_ms);
  if (!byte || (*byte != '[' && *byte != 'O')) return;
  ++begin_;
  bool intermediates = false;
  while ((byte = peek_soon(wait_ms))) {
    if (*byte >= 0x30 && *byte <= 0x3f && !intermediates) {
      ++begin_;
    } else if (*byte >= 0x20 && *byte <= 0x2f) {
      intermediates = true;
      ++begin_;
    } else {
      if (*byte >= 0x40 && *byte <= 0x7e) ++begin_;
      return;
    }
  }
}
