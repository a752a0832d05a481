#ifndef AMORTIZE_CONSOLE_H_
#define AMORTIZE_CONSOLE_H_

#include <memory>
#include <optional>
#include <string_view>

// The program's screen and keyboard. Abstract so it can be mocked out for
// tests. Keys and lines come from one queue of input bytes, so input typed
// (or piped) ahead is served in order whatever kind of read takes it.
class Console {
 public:
  virtual ~Console() = default;

  // Each '\n' of `text` reaches the screen as CR LF; nothing else changes.
  virtual void write(std::string_view text) = 0;

  // One key: no Enter needed and no echo by the terminal; an escape
  // sequence (an arrow or function key) counts as one key, its ESC.
  // Empty at the end of input. Pending output is shown first.
  virtual std::optional<unsigned char> read_key() = 0;

  // One byte of a line answer, with the terminal's own echo and editing.
  // Empty at the end of input. Pending output is shown first.
  virtual std::optional<unsigned char> read_line_byte() = 0;

  // Sends pending output; false once any output has failed.
  virtual bool flush() = 0;
};

// The schedule file. Abstract so it can be mocked out for tests.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Each '\n' of `text` is stored as CR LF.
  virtual void write(std::string_view text) = 0;
  // False once any write has failed.
  virtual bool flush() = 0;
  // 0 when every byte reached the file, else the system's code for the first
  // failure (errno, or Windows' error code).
  virtual int close() = 0;
};

// A newly created file, or why there is none.
struct CreatedFile {
  std::unique_ptr<OutputFile> file;  // null when the file could not be created
  int error = 0;                     // then the system's code for the failure
};

// What the dialogue and the schedule report share on the console.

// One key, shown at the cursor as a terminal shows it: Enter goes back to
// the start of the line, a control key in caret notation (^[ for Esc, ^?
// for Delete), Tab and every other byte as it is. Empty at the end of input.
std::optional<unsigned char> read_key_with_echo(Console& console);

// One answer line read as a number and stored through the store rule, its
// overflow shown. A last line without its line end is still an answer;
// empty at the end of input.
std::optional<float> read_numeric_answer(Console& console);

// "*Overflow*" once for each store that met the overflow rule.
inline void show_overflows(Console& console, int count) {
  for (int i = 0; i < count; ++i) console.write("*Overflow*");
}

#endif  // AMORTIZE_CONSOLE_H_
