#include "message_text.h"

#include "error_reason.h"

std::string describe(std::string_view name, int error) {
  return std::string(name) + ": " + error_reason(error);
}

std::string as_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
