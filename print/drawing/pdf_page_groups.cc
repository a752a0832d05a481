#include "pdf_page_groups.h"

#include <algorithm>

namespace {

// The keywords around a stream's data, as cairo writes them.
constexpr std::string_view stream_start = "stream\n";
constexpr std::string_view stream_end = "endstream";

bool token_start(const std::string& text, std::size_t at) {
  if (at == 0) return true;
  const char before = text[at - 1];
  return before == '\n' || before == '\r' || before == ' ' || before == '>';
}

}  // namespace

bool PageGroupBlanking::write(const unsigned char* bytes, std::size_t count) {
  held_.append(reinterpret_cast<const char*>(bytes), count);
  std::size_t at = 0;
  while (true) {
    if (in_stream_) {
      const std::size_t end = held_.find(stream_end, at);
      if (end == std::string::npos) {
        // All but what may be the start of the keyword.
        at = std::max(at, held_.size() - std::min(held_.size(), stream_end.size() - 1));
        break;
      }
      in_stream_ = false;
      at = end + stream_end.size();
      continue;
    }
    std::size_t start = held_.find(stream_start, at);
    while (start != std::string::npos && !token_start(held_, start)) {
      start = held_.find(stream_start, start + 1);
    }
    const std::size_t group = held_.find(page_group, at);
    if (group != std::string::npos && (start == std::string::npos || group < start)) {
      std::replace_if(
          held_.begin() + static_cast<std::ptrdiff_t>(group),
          held_.begin() + static_cast<std::ptrdiff_t>(group + page_group.size()),
          [](char c) { return c != '\n'; }, ' ');
      at = group + page_group.size();
      continue;
    }
    if (start != std::string::npos) {
      in_stream_ = true;
      at = start + stream_start.size();
      continue;
    }
    // All but what may be the start of an entry or of a stream.
    at = std::max(at, held_.size() - std::min(held_.size(), page_group.size() - 1));
    break;
  }
  return pass(at);
}

bool PageGroupBlanking::flush() { return pass(held_.size()); }

bool PageGroupBlanking::pass(std::size_t count) {
  if (count == 0) return true;
  const bool written = output_.write(reinterpret_cast<const unsigned char*>(held_.data()), count);
  held_.erase(0, count);
  return written;
}
