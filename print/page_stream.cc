#include "page_stream.h"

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

}  // namespace

bool PageStream::start() { return printer_.write(top_margin, sizeof top_margin); }

bool PageStream::put(unsigned char byte) {
  if (byte == tab) return printer_.write(spaces, sizeof spaces);
  if (byte == carriage_return && ++line_count_ == lines_per_page) {
    line_count_ = 0;
    return printer_.write(page_break, sizeof page_break);
  }
  return printer_.write(&byte, 1);
}

CopyResult copy_to_printer(ByteSource& input, ByteSink& printer) {
  PageStream stream(printer);
  if (!stream.start()) return CopyResult::printer_failed;
  for (;;) {
    const int byte = input.next();
    if (byte == ByteSource::end_of_file) return CopyResult::printed;
    if (byte == ByteSource::read_error) return CopyResult::read_failed;
    if (!stream.put(static_cast<unsigned char>(byte))) return CopyResult::printer_failed;
  }
}
