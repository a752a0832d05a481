#include "message_text.h"

#include "error_reason.h"

std::string describe(std::string_view name, int error) {
  return std::string(name) + ": " + error_reason(error);
}

namespace {

void append_octal(unsigned char byte, std::string& out) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7f) {
      append_octal(byte, out);
    } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
      append_octal(byte, out);
      append_octal(next, out);
      ++i;
    } else {
      if (byte == '\\' && next >= '0' && next <= '7') out += '\\';
      out += static_cast<char>(byte);
    }
  }
  return out;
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
