#include "page_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "page_stream_model.h"

namespace {

const std::string margin = "\r\n\r\n\r\n";

// Records every write call; fails the one numbered `failing_write` (from 1).
class RecordingSink : public ByteSink {
 public:
  explicit RecordingSink(std::size_t failing_write = 0) : failing_write_(failing_write) {}
  bool write(const unsigned char* bytes, std::size_t count) override {
    writes.emplace_back(reinterpret_cast<const char*>(bytes), count);
    return writes.size() != failing_write_;
  }
  std::string stream() const {
    std::string all;
    for (const std::string& write : writes) all += write;
    return all;
  }
  std::vector<std::string> writes;

 private:
  std::size_t failing_write_;
};

// The file's bytes in blocks of `block` bytes, then the end of the file or a
// read error; ready, or not, as a file or a pipe is.
class StringSource : public ByteSource {
 public:
  StringSource(std::string bytes, std::size_t block, bool ready = true, bool then_error = false)
      : bytes_(std::move(bytes)), block_(block), ready_(ready), then_error_(then_error) {}
  Block read() override {
    ++reads_;
    if (position_ == bytes_.size()) {
      return {then_error_ ? Status::read_error : Status::end_of_file, {}};
    }
    const std::size_t count = std::min(block_, bytes_.size() - position_);
    const auto* start = reinterpret_cast<const unsigned char*>(bytes_.data()) + position_;
    position_ += count;
    return {Status::bytes, {start, count}};
  }
  bool ready() const override { return ready_; }
  std::size_t reads() const { return reads_; }

 private:
  std::string bytes_;
  std::size_t block_;
  bool ready_;
  bool then_error_;
  std::size_t position_ = 0;
  std::size_t reads_ = 0;
};

// What the printer gets for `file`, the same whether the file comes a byte
// at a time, in small blocks or whole: a tab or a page break may straddle
// the blocks, and the count of lines goes on across them.
std::string print(const std::string& file, LineEnds ends = LineEnds::as_written) {
  std::string first;
  for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
    StringSource source(file, block);
    RecordingSink sink;
    EXPECT_EQ(copy_to_printer(source, sink, ends), CopyResult::printed);
    if (block == 1) {
      first = sink.stream();
    } else {
      EXPECT_TRUE(sink.stream() == first) << "blocks of " << block;
    }
  }
  return first;
}

// `count` lines "line N" ending in `line_end`, and what the printer gets for
// them when every 60th line's end is preceded by a page break.
std::string numbered_lines(int count, const std::string& line_end) {
  std::string text;
  for (int line = 1; line <= count; ++line) text += "line " + std::to_string(line) + line_end;
  return text;
}
std::string paged(int count, const std::string& line_end) {
  std::string stream = margin;
  for (int line = 1; line <= count; ++line) {
    stream += "line " + std::to_string(line);
    if (line % 60 == 0) stream += "\f" + margin;
    stream += line_end;
  }
  return stream;
}

TEST(PageStream, TenByteExample) {
  const std::string file = {0x41, 0x42, 0x09, 0x44, 0x0D, 0x0A, 0x45, 0x0D, 0x0A, 0x46};
  const std::string expected = {0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x41, 0x42, 0x20,
                                0x20, 0x20, 0x44, 0x0D, 0x0A, 0x45, 0x0D, 0x0A, 0x46};
  EXPECT_EQ(print(file), expected);
}

TEST(PageStream, EmptyFileGetsTheMarginOnly) { EXPECT_EQ(print(""), margin); }

TEST(PageStream, EverySixtiethCarriageReturnStartsAPage) {
  for (const int count : {59, 60, 61, 120, 121}) {
    EXPECT_EQ(print(numbered_lines(count, "\r\n")), paged(count, "\r\n")) << count;
    EXPECT_EQ(print(numbered_lines(count, "\r")), paged(count, "\r")) << count << " bare CR";
  }
  const std::string sixty = print(numbered_lines(60, "\r\n"));
  EXPECT_TRUE(sixty.ends_with("line 60\f" + margin + "\r\n"));
}

TEST(PageStream, OnlyCarriageReturnsAreCounted) {
  const std::string lines = numbered_lines(200, "\n");
  EXPECT_EQ(print(lines), margin + lines);
  // A form feed in the file goes out as it is and starts no new count.
  const std::string with_form_feed = numbered_lines(30, "\r\n") + "\f" + numbered_lines(30, "\r\n");
  const std::string printed = print(with_form_feed);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 2);
  EXPECT_TRUE(printed.ends_with("line 30\f" + margin + "\r\n"));
}

TEST(PageStream, TabsBecomeThreeSpacesWhereverTheyStand) {
  EXPECT_EQ(print("\tstart\r\n"), margin + "   start\r\n");
  EXPECT_EQ(print("ABCDEFG\tH"), margin + "ABCDEFG   H");
  EXPECT_EQ(print("a\t\tb"), margin + "a      b");
  // Tabs at every place within the stretches the stream takes together.
  for (std::size_t at = 0; at < 40; ++at) {
    const std::string line = std::string(at, 'a') + "\t\tb\tc" + std::string(40, 'd') + "\t\r\n";
    EXPECT_EQ(print(line + line), page_stream_model(line + line)) << at;
  }
}

TEST(PageStream, OtherBytesGoOutUnchanged) {
  const std::string file(
      "\x00"
      "a\x1a"
      "after\xff"
      "z",
      10);
  EXPECT_EQ(print(file), margin + file);
}

// A file of several blocks, with tabs and pages: every write but the last
// is one whole block, and together they are the stream.
TEST(PageStream, HandsTheStreamOverInWholeBlocks) {
  std::string file;
  for (int line = 1; file.size() < 300'000; ++line) {
    file += "\tline " + std::to_string(line) + std::string(line % 90, '.') + "\t|\r\n";
  }
  const std::string expected = page_stream_model(file);
  ASSERT_GT(expected.size(), 4 * 65536u);
  for (const std::size_t block : {std::size_t{65536}, std::size_t{1000}, file.size()}) {
    StringSource source(file, block);
    RecordingSink sink;
    EXPECT_EQ(copy_to_printer(source, sink), CopyResult::printed);
    EXPECT_TRUE(sink.stream() == expected) << block;
    ASSERT_EQ(sink.writes.size(), (expected.size() + 65535) / 65536) << block;
    for (std::size_t i = 0; i + 1 < sink.writes.size(); ++i) {
      EXPECT_EQ(sink.writes[i].size(), 65536u) << block << " write " << i;
    }
  }
}

// Before a read that may wait (a pipe, a terminal), what has been read is
// handed over: the printer is not left waiting for a block to fill.
TEST(PageStream, SourceThatMayWaitGetsItsBytesPrintedFirst) {
  StringSource pipe("ab\tc\r\nd", 3, false);
  RecordingSink sink;
  EXPECT_EQ(copy_to_printer(pipe, sink), CopyResult::printed);
  EXPECT_EQ(sink.writes, (std::vector<std::string>{margin, "ab   ", "c\r\n", "d"}));
  StringSource file("ab\tc\r\nd", 3, true);
  RecordingSink file_sink;
  copy_to_printer(file, file_sink);
  EXPECT_EQ(file_sink.writes, std::vector<std::string>{margin + "ab   c\r\nd"});
}

TEST(PageStream, FailingPrinterStopsTheCopy) {
  // Each 64 KiB block read fills one write: the failing write is the last
  // call, and no further block is read.
  const std::string file(5 * 65536, 'x');
  for (const std::size_t failing_write : {1u, 2u, 3u}) {
    StringSource source(file, 65536);
    RecordingSink sink(failing_write);
    EXPECT_EQ(copy_to_printer(source, sink), CopyResult::printer_failed) << failing_write;
    EXPECT_EQ(sink.writes.size(), failing_write);
    EXPECT_EQ(source.reads(), failing_write);
  }
  // The printer may fail on the last write of all, the margin's alone.
  StringSource empty("", 65536);
  RecordingSink failing(1);
  EXPECT_EQ(copy_to_printer(empty, failing), CopyResult::printer_failed);
}

TEST(PageStream, ReadErrorIsNotTheEnd) {
  StringSource source("abc\t", 2, true, true);
  RecordingSink sink;
  EXPECT_EQ(copy_to_printer(source, sink), CopyResult::read_failed);
  // What was read before the failure has been handed over.
  EXPECT_EQ(sink.writes, std::vector<std::string>{margin + "abc   "});
  // A printer that fails on those bytes is the failure to report.
  StringSource again("abc\t", 2, true, true);
  RecordingSink failing(1);
  EXPECT_EQ(copy_to_printer(again, failing), CopyResult::printer_failed);
}

// For a printer that shows line ends as a terminal does, a line feed that
// no carriage return precedes is a line end: the stream of a file with LF
// line ends is the stream of its CR LF twin, pages and all.
TEST(PageStream, TerminalLineEndsMakeTheCrLfTwinsStream) {
  std::string lf;
  std::string crlf;
  for (int line = 1; line <= 125; ++line) {
    lf += "line " + std::to_string(line) + "\t.\n";
    crlf += "line " + std::to_string(line) + "\t.\r\n";
  }
  EXPECT_EQ(print(lf, LineEnds::terminal), print(crlf));
  EXPECT_EQ(print(crlf, LineEnds::terminal), print(crlf));
  // Bytes as they are for every other printer.
  EXPECT_EQ(print(lf), page_stream_model(lf));
  const struct {
    std::string file;
    std::string stream;  // after the margin
  } cases[] = {
      {"a\nb", "a\r\nb"},
      {"a\r\n\nb", "a\r\n\r\nb"},
      {"a\rb\n\r", "a\rb\r\n\r"},  // a return alone stays one
      {"a\n\rb", "a\r\n\rb"},
      {std::string("a\r\0\n", 4),
       std::string("a\r\0\r\n", 5)},  // only a return right before counts
  };
  for (const auto& c : cases) EXPECT_EQ(print(c.file, LineEnds::terminal), margin + c.stream);
}

}  // namespace
