#include "line_ends.h"

#include <algorithm>

namespace {

constexpr unsigned char carriage_return = 0x0d;
constexpr unsigned char line_feed = 0x0a;

}  // namespace

void TerminalLineEnds::convert(std::span<const unsigned char> bytes,
                               std::vector<unsigned char>& converted) {
  converted.clear();
  converted.reserve(bytes.size() +
                    static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), line_feed)));
  for (const unsigned char byte : bytes) {
    if (byte == line_feed && !after_return_) converted.push_back(carriage_return);
    converted.push_back(byte);
    after_return_ = byte == carriage_return;
  }
}
