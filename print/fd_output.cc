/*
 * Puts a carriage return before each line feed, even one that already follows a carriage return.
 */
#include "fd_output.h"

std::string as_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
