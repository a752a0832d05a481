#include "page_stream.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned char tab = 0x09;
constexpr unsigned char carriage_return = 0x0d;
constexpr unsigned char form_feed = 0x0c;
// "\n\n\n" as text: each line feed goes out as CR LF.
constexpr unsigned char top_margin[] = {0x0d, 0x0a, 0x0d, 0x0a, 0x0d, 0x0a};
// The page break sent before the carriage return that ends a page's last line.
constexpr unsigned char page_break[] = {form_feed, 0x0d, 0x0a, 0x0d,
                                        0x0a,      0x0d, 0x0a, carriage_return};

// What one byte of the file becomes, written at `out`; returns the end of
// it. Tabs and carriage returns take one path, with no jump between the
// two, so that their mix in a text costs no mispredicted jumps.
unsigned char* put_byte(unsigned char byte, unsigned char* out, int& line_count) {
  if (byte != tab && byte != carriage_return) {
    *out = byte;
    return out + 1;
  }
  const bool is_return = byte == carriage_return;
  line_count += is_return;
  if (line_count == PageStream::lines_per_page) [[unlikely]] {
    line_count = 0;
    std::memcpy(out, page_break, sizeof page_break);
    return out + sizeof page_break;
  }
  // Four bytes stored, one or three of them kept: the return, or the spaces.
  constexpr unsigned char made_of_return[] = {carriage_return, 0, 0, 0};
  constexpr unsigned char made_of_tab[] = {' ', ' ', ' ', 0};
  static_assert(sizeof made_of_tab - 1 == PageStream::tab_spaces);
  std::memcpy(out, is_return ? made_of_return : made_of_tab, 4);
  return out + (is_return ? 1 : PageStream::tab_spaces);
}

// The bytes of `word` equal to `byte`, each marked by its high bit; no
// carry crosses from one byte to the next.
std::uint64_t equal_bytes(std::uint64_t word, unsigned char byte) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t low_bits = 0x7f7f7f7f7f7f7f7f;
  const std::uint64_t bytes = word ^ (ones * byte);
  return ~(((bytes & low_bits) + low_bits) | bytes) & ~low_bits;
}

// How many bytes `equal_bytes` marked: the marks summed in the top byte.
int count_marks(std::uint64_t marks) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  return static_cast<int>(((marks >> 7) * ones) >> 56);
}

// What the eight bytes at `bytes` become, written at `out`, which has room
// for eight times as many; returns the end of it.
unsigned char* put_word(const unsigned char* bytes, unsigned char* out, int& line_count) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  const int count = line_count + count_marks(equal_bytes(word, carriage_return));
  // A word that ends a page goes a byte at a time; so does every word where
  // the first byte in memory is not the word's lowest.
  if (count >= PageStream::lines_per_page || std::endian::native != std::endian::little) {
    for (int i = 0; i < 8; ++i) out = put_byte(bytes[i], out, line_count);
    return out;
  }
  line_count = count;
  // The plain bytes between the tabs go as a word each, shifted so that the
  // next one to go is the lowest. A store may reach past what is kept, but
  // not past the room, and what follows overwrites it.
  int next = 0;
  for (std::uint64_t tabs = equal_bytes(word, tab); tabs != 0; tabs &= tabs - 1) {
    const int found = std::countr_zero(tabs) / 8;
    const std::uint64_t plain = word >> (8 * next);
    std::memcpy(out, &plain, 8);
    out += found - next;
    // Four stored, three kept.
    std::memcpy(out, "    ", 4);
    out += PageStream::tab_spaces;
    next = found + 1;
  }
  if (next < 8) {
    const std::uint64_t plain = word >> (8 * next);
    std::memcpy(out, &plain, 8);
    out += 8 - next;
  }
  return out;
}

}  // namespace

PageStream::PageStream(ByteSink& printer) : printer_(printer), block_(block_size) {}

bool PageStream::start() { return append(top_margin, sizeof top_margin); }

bool PageStream::put(std::span<const unsigned char> bytes) {
  const unsigned char* next = bytes.data();
  const unsigned char* const end = next + bytes.size();
  while (next != end) {
    // No byte becomes more than a page break, so a stretch of the file this
    // long fits the room left in the block with no check at each byte.
    const std::size_t room = block_.size() - used_;
    const std::size_t stretch =
        std::min(static_cast<std::size_t>(end - next), room / sizeof page_break);
    if (stretch == 0) {
      // The block's last few bytes: what one byte becomes may straddle it.
      unsigned char made[sizeof page_break];
      const unsigned char* const made_end = put_byte(*next++, made, line_count_);
      if (!append(made, static_cast<std::size_t>(made_end - made))) return false;
      continue;
    }
    const unsigned char* const stretch_end = next + stretch;
    unsigned char* out = block_.data() + used_;
    // A local count: the stores through `out` could alias a member.
    int line_count = line_count_;
    // A carriage return changes nothing but the count until the page's
    // last, so bytes with no tab among them that end no page go out as they
    // are. They are looked at 32 at a time, side by side (written plainly,
    // for the compiler to make a few vector instructions of it), else as
    // four words.
    while (stretch_end - next >= 32) {
      unsigned char tabs = 0;
      unsigned char returns = 0;
      for (std::size_t i = 0; i < 32; ++i) {
        tabs |= static_cast<unsigned char>(next[i] == tab);
        returns = static_cast<unsigned char>(returns + (next[i] == carriage_return));
      }
      if (tabs == 0 && line_count + returns < lines_per_page) {
        std::memcpy(out, next, 32);
        out += 32;
        next += 32;
        line_count += returns;
        continue;
      }
      for (int word = 0; word < 4; ++word) {
        out = put_word(next, out, line_count);
        next += 8;
      }
    }
    while (next != stretch_end) out = put_byte(*next++, out, line_count);
    line_count_ = line_count;
    used_ = static_cast<std::size_t>(out - block_.data());
    if (used_ == block_.size() && !flush()) return false;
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

CopyResult copy_to_printer(ByteSource& input, ByteSink& printer, LineEnds ends) {
  PageStream stream(printer);
  TerminalLineEnds terminal;
  std::vector<unsigned char> converted;
  if (!stream.start()) return CopyResult::printer_failed;
  for (;;) {
    // What has been read goes out before a read that may wait, so that a
    // slow source is printed as it comes.
    if (stream.holding() && !input.ready() && !stream.flush()) return CopyResult::printer_failed;
    const ByteSource::Block block = input.read();
    switch (block.status) {
      case ByteSource::Status::bytes:
        if (ends == LineEnds::terminal) {
          terminal.convert(block.bytes, converted);
          if (!stream.put(converted)) return CopyResult::printer_failed;
        } else if (!stream.put(block.bytes)) {
          return CopyResult::printer_failed;
        }
        break;
      case ByteSource::Status::end_of_file:
        return stream.flush() ? CopyResult::printed : CopyResult::printer_failed;
      case ByteSource::Status::read_error:
        // What was read before the failure is printed, as far as the printer takes it.
        return stream.flush() ? CopyResult::read_failed : CopyResult::printer_failed;
    }
  }
}
