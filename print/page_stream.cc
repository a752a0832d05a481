#include "page_stream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned char tab = 0x09;
constexpr unsigned char carriage_return = 0x0d;
constexpr unsigned char form_feed = 0x0c;
// "\n\n\n" as text: each line feed goes out as CR LF.
constexpr unsigned char top_margin[] = {0x0d, 0x0a, 0x0d, 0x0a, 0x0d, 0x0a};
constexpr unsigned char spaces[] = {' ', ' ', ' '};
static_assert(sizeof spaces == PageStream::tab_spaces);
// The page break sent before the carriage return that ends a page's last line.
constexpr unsigned char page_break[] = {form_feed, 0x0d, 0x0a, 0x0d,
                                        0x0a,      0x0d, 0x0a, carriage_return};

// The first `byte` in [from, end), or `end`. The library's search is many
// times faster than a loop over the bytes, and most bytes are plain text.
const unsigned char* find(const unsigned char* from, const unsigned char* end, unsigned char byte) {
  const void* found = std::memchr(from, byte, static_cast<std::size_t>(end - from));
  return found != nullptr ? static_cast<const unsigned char*>(found) : end;
}

}  // namespace

PageStream::PageStream(ByteSink& printer) : printer_(printer), block_(block_size) {}

bool PageStream::start() { return append(top_margin, sizeof top_margin); }

bool PageStream::put(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return true;
  const unsigned char* next = bytes.data();
  const unsigned char* const end = next + bytes.size();
  // Each search is done again only once the stream has passed what it found.
  const unsigned char* next_tab = find(next, end, tab);
  const unsigned char* next_return = find(next, end, carriage_return);
  while (next != end) {
    const unsigned char* const special = std::min(next_tab, next_return);
    if (!append(next, static_cast<std::size_t>(special - next))) return false;
    if (special == end) break;
    if (special == next_tab) {
      if (!append(spaces, sizeof spaces)) return false;
      next_tab = find(special + 1, end, tab);
    } else {
      if (++line_count_ == lines_per_page) {
        line_count_ = 0;
        if (!append(page_break, sizeof page_break)) return false;
      } else if (!append(special, 1)) {
        return false;
      }
      next_return = find(special + 1, end, carriage_return);
    }
    next = special + 1;
  }
  return true;
}

bool PageStream::flush() {
  if (used_ == 0) return true;
  const std::size_t count = used_;
  used_ = 0;
  return printer_.write(block_.data(), count);
}

bool PageStream::append(const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    const std::size_t taken = std::min(count, block_.size() - used_);
    std::memcpy(block_.data() + used_, bytes, taken);
    used_ += taken;
    bytes += taken;
    count -= taken;
    if (used_ == block_.size() && !flush()) return false;
  }
  return true;
}

CopyResult copy_to_printer(ByteSource& input, ByteSink& printer) {
  PageStream stream(printer);
  if (!stream.start()) return CopyResult::printer_failed;
  for (;;) {
    if (stream.holding() && !input.ready() && !stream.flush()) return CopyResult::printer_failed;
    const ByteSource::Block block = input.read();
    switch (block.status) {
      case ByteSource::Status::bytes:
        if (!stream.put(block.bytes)) return CopyResult::printer_failed;
        break;
      case ByteSource::Status::end_of_file:
        return stream.flush() ? CopyResult::printed : CopyResult::printer_failed;
      case ByteSource::Status::read_error:
        // What was read before the failure is printed, as far as the printer takes it.
        return stream.flush() ? CopyResult::read_failed : CopyResult::printer_failed;
    }
  }
}
