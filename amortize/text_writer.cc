#include "text_writer.h"

#include "write_all.h"

namespace {
// Large enough for a year of rows, so a pause costs one write per output.
constexpr std::size_t buffer_limit = 16384;
}  // namespace

TextWriter::TextWriter(SystemHandle handle) : handle_(handle) {
  buffer_.reserve(buffer_limit + 256);
}

void TextWriter::write(std::string_view text) {
  if (error_ != 0) return;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t line_end = text.find('\n', start);
    if (line_end == std::string_view::npos) {
      buffer_.append(text.substr(start));
      break;
    }
    buffer_.append(text.substr(start, line_end - start));
    buffer_ += "\r\n";
    start = line_end + 1;
  }
  if (buffer_.size() >= buffer_limit) flush();
}

bool TextWriter::flush() {
  if (error_ == 0) error_ = write_all(handle_, buffer_.data(), buffer_.size());
  buffer_.clear();
  return error_ == 0;
}
