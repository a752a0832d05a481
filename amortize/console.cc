#include "console.h"

#include <string>

#include "number.h"

namespace {
constexpr unsigned char ctrl_z = 0x1a;
}  // namespace

std::optional<unsigned char> read_key_with_echo(Console& console) {
  const std::optional<unsigned char> key = console.read_key();
  if (!key) return std::nullopt;
  const unsigned char byte = *key;
  if (byte == '\r' || byte == '\n') {
    console.write("\r");
  } else if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
    // A raw control byte would act on the screen (an ESC starts a sequence).
    const char caret[] = {'^', static_cast<char>(byte ^ 0x40)};
    console.write(std::string_view(caret, 2));
  } else {
    const char echo = static_cast<char>(byte);
    console.write(std::string_view(&echo, 1));
  }
  return key;
}

std::optional<float> read_numeric_answer(Console& console) {
  // The line is read to its end, but only what its number needs is kept.
  NumberText line;
  bool any_input = false;
  for (;;) {
    const std::optional<unsigned char> byte = console.read_line_byte();
    if (!byte) break;
    any_input = true;
    // Ctrl-Z ends the answer too; the rest of its line is left for the next read.
    if (*byte == '\n' || *byte == ctrl_z) break;
    if (*byte != '\r') line.add(static_cast<char>(*byte));
  }
  if (!any_input) return std::nullopt;
  const StoredValue stored = round_to_single(read_number(line.text()));
  show_overflows(console, stored.overflow ? 1 : 0);
  return stored.value;
}
