/*
 * Feeds fixed bytes through a pipe into a StandardConsole and checks which keys and line bytes
 * come out. PipedConsole owns the two handles, and keys_from drains a fresh one until read_key
 * returns empty. A pipe is no terminal, so read_key sets no key mode and looks for the rest of a
 * sequence with a wait of 0 ms.
 */
#include "standard_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_pipes.h"

namespace {

// A console reading a pipe that holds `input`, its screen discarded.
class PipedConsole {
 public:
  explicit PipedConsole(const std::string& input) : read_end_(pipe_holding(input)) {
    EXPECT_TRUE(read_end_.is_open());
    EXPECT_TRUE(screen_.is_open());
    console.emplace(read_end_, screen_);
  }
  ~PipedConsole() {
    // The console goes first, since it works on both handles.
    console.reset();
    close_test_handle(read_end_);
    close_test_handle(screen_);
  }
  PipedConsole(const PipedConsole&) = delete;
  PipedConsole& operator=(const PipedConsole&) = delete;

  // Stays empty until the constructor body, because the handles declared below it are initialised
  // later.
  std::optional<StandardConsole> console;

 private:
  SystemHandle read_end_;
  SystemHandle screen_ = discarding_output();
};

// Every key until the end of input.
std::vector<int> keys_from(const std::string& input) {
  PipedConsole piped(input);
  std::vector<int> keys;
  while (const std::optional<unsigned char> key = piped.console->read_key()) keys.push_back(*key);
  return keys;
}

TEST(StandardConsole, AnEscapeSequenceIsOneKey) {
  const int esc = 0x1b;
  // In the input ESC [ space 1 y, the space is an intermediate byte, after which 1 (0x31) no
  // longer fits: it stays queued and is the next key.
  const struct {
    const char* name;
    std::string input;
    std::vector<int> keys;
  } cases[] = {
      {"arrow", "\x1b[Ay", {esc, 'y'}},
      {"function key", "\x1bOPy", {esc, 'y'}},
      {"parameters", "\x1b[1;5Cy", {esc, 'y'}},
      {"ends in a tilde (F5)", "\x1b[15~y", {esc, 'y'}},
      {"intermediate", "\x1b[2 qy", {esc, 'y'}},
      {"two arrows", "\x1b[A\x1b[B", {esc, esc}},
      {"lone Esc at the end", "\x1b", {esc}},
      {"Esc then a letter", "\x1bxy", {esc, 'x', 'y'}},
      {"Esc Esc", "\x1b\x1b[Ay", {esc, esc, 'y'}},
      {"cut by a control byte", "\x1b[1\ry", {esc, '\r', 'y'}},
      {"parameter after intermediate", "\x1b[ 1y", {esc, '1', 'y'}},
      {"cut by a high byte", "\x1bO\xe9y", {esc, 0xe9, 'y'}},
      {"cut by the end", "\x1b[12", {esc}},
      {"Esc alone in the middle",
       "y\x1b"
       "n",
       {'y', esc, 'n'}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_from(c.input), c.keys) << c.name;
}

TEST(StandardConsole, LineAfterAnEscapeSequenceKeepsItsBytes) {
  // The A ends the sequence, so 1 and 2, though in the parameter range, stay queued for the line
  // reads.
  PipedConsole piped("\x1b[A12\n");
  EXPECT_EQ(piped.console->read_key(), 0x1b);
  std::string line;
  while (const std::optional<unsigned char> byte = piped.console->read_line_byte()) line += *byte;
  EXPECT_EQ(line, "12\n");
}

}  // namespace
