#ifndef AMORTIZE_STANDARD_CONSOLE_H_
#define AMORTIZE_STANDARD_CONSOLE_H_

#include <cstddef>

#include "console.h"
#include "system_handle.h"
#include "text_writer.h"

// The console on standard input and output: a terminal (a Windows console),
// a pipe or a file. The queue and the escape sequences are shared; reading
// the device is per platform.
class StandardConsole : public Console {
 public:
  StandardConsole(SystemHandle input, SystemHandle output);

  void write(std::string_view text) override;
  // One key: the bytes of an escape sequence are taken with their ESC.
  std::optional<unsigned char> read_key() override;
  std::optional<unsigned char> read_line_byte() override;
  bool flush() override;

  // The system's code for the first failed output, 0 while there is none.
  int output_error() const { return output_.error(); }
  // The system's code for a read of the input that failed (which ended the
  // input), 0 when there was none.
  int input_error() const { return input_error_; }

 private:
  enum class ReadMode { key, line };
  std::optional<unsigned char> next_byte(ReadMode mode);
  // Refills the empty queue; false at the end of input.
  bool fill(ReadMode mode);
  // The next byte, left queued: one already queued or waiting, or one that
  // arrives within `wait_ms`. Empty when there is none by then.
  std::optional<unsigned char> peek_soon(int wait_ms);
  void take_rest_of_escape_sequence(int wait_ms);

  SystemHandle input_;
  bool input_is_terminal_;
  TextWriter output_;
  // The one input queue: every read is served from here first.
  unsigned char buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  int input_error_ = 0;
};

#endif  // AMORTIZE_STANDARD_CONSOLE_H_
