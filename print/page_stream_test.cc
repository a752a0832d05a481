#include "page_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string margin = "\r\n\r\n\r\n";

// Records every write call.
class RecordingSink : public ByteSink {
 public:
  explicit RecordingSink(std::size_t fail_after = std::string::npos) : fail_after_(fail_after) {}
  bool write(const unsigned char* bytes, std::size_t count) override {
    writes.emplace_back(reinterpret_cast<const char*>(bytes), count);
    if (bytes_written() > fail_after_) return false;
    return true;
  }
  std::size_t bytes_written() const {
    std::size_t total = 0;
    for (const std::string& write : writes) total += write.size();
    return total;
  }
  std::string stream() const {
    std::string all;
    for (const std::string& write : writes) all += write;
    return all;
  }
  std::vector<std::string> writes;

 private:
  std::size_t fail_after_;
};

// The file's bytes, then the end of the file or a read error.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes, bool then_error = false)
      : bytes_(std::move(bytes)), then_error_(then_error) {}
  int next() override {
    if (position_ == bytes_.size()) return then_error_ ? read_error : end_of_file;
    return static_cast<unsigned char>(bytes_[position_++]);
  }
  std::size_t position() const { return position_; }

 private:
  std::string bytes_;
  bool then_error_;
  std::size_t position_ = 0;
};

std::string print(const std::string& file) {
  StringSource source(file);
  RecordingSink sink;
  EXPECT_EQ(copy_to_printer(source, sink), CopyResult::printed);
  return sink.stream();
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

TEST(PageStream, EachFileByteIsOneWrite) {
  StringSource source("a\t" + numbered_lines(60, "\r\n"));
  RecordingSink sink;
  copy_to_printer(source, sink);
  EXPECT_EQ(sink.writes[0], margin);
  EXPECT_EQ(sink.writes[1], "a");
  EXPECT_EQ(sink.writes[2], "   ");
  EXPECT_EQ(sink.writes[sink.writes.size() - 2], "\f" + margin + "\r");
  EXPECT_EQ(sink.writes.back(), "\n");
}

TEST(PageStream, FailingPrinterStopsTheCopy) {
  for (const std::size_t fail_after : {0u, 5u, 40u}) {
    StringSource source(numbered_lines(10, "\r\n"));
    RecordingSink sink(fail_after);
    EXPECT_EQ(copy_to_printer(source, sink), CopyResult::printer_failed) << fail_after;
    // Nothing is written after the failed write, and no further byte is read.
    EXPECT_EQ(sink.bytes_written(), std::max<std::size_t>(fail_after + 1, margin.size()));
    EXPECT_EQ(source.position(), fail_after < margin.size() ? 0 : fail_after + 1 - margin.size());
  }
}

TEST(PageStream, ReadErrorIsNotTheEnd) {
  StringSource source("abc", true);
  RecordingSink sink;
  EXPECT_EQ(copy_to_printer(source, sink), CopyResult::read_failed);
  EXPECT_EQ(sink.stream(), margin + "abc");
}

}  // namespace
