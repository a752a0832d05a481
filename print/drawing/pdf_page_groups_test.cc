#include "pdf_page_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Collected : public ByteSink {
 public:
  explicit Collected(bool fails = false) : fails_(fails) {}
  bool write(const unsigned char* bytes, std::size_t count) override {
    text.append(reinterpret_cast<const char*>(bytes), count);
    return !fails_;
  }
  std::string text;

 private:
  bool fails_;
};

// `document` through the blanking, a write for each of `blocks` sizes in
// turn and the rest in one.
std::string blanked(const std::string& document, const std::vector<std::size_t>& blocks = {}) {
  Collected out;
  PageGroupBlanking blanking(out);
  std::size_t at = 0;
  for (const std::size_t block : blocks) {
    EXPECT_TRUE(
        blanking.write(reinterpret_cast<const unsigned char*>(document.data()) + at, block));
    at += block;
  }
  EXPECT_TRUE(blanking.write(reinterpret_cast<const unsigned char*>(document.data()) + at,
                             document.size() - at));
  EXPECT_TRUE(blanking.flush());
  return out.text;
}

const std::string entry(PageGroupBlanking::page_group);
// The entry's bytes, each but its line ends a space.
const std::string spaces = std::string(12, ' ') + "\n" + std::string(18, ' ') + "\n" +
                           std::string(22, ' ') + "\n" + std::string(13, ' ') + "\n" +
                           std::string(20, ' ') + "\n" + std::string(5, ' ') + "\n";

// As cairo writes a page: its content stream (whose data here holds the
// entry's very bytes, as compressed data may), then its dictionary.
const std::string stream_object =
    "4 0 obj\n<< /Length 5 0 R\n   /Filter /FlateDecode\n>>\nstream\n\x78\x9c" + entry +
    "\x01\xff\nendstream\nendobj\n";
const std::string page_head =
    "2 0 obj\n<< /Type /Page % 1\n   /Parent 1 0 R\n   /MediaBox [ 0 0 612 792 ]\n"
    "   /Contents 4 0 R\n";
const std::string page_tail = "   /Resources 3 0 R\n>>\nendobj\n";
const std::string document = "%PDF-1.5\n" + stream_object + page_head + entry + page_tail +
                             stream_object + page_head + entry + page_tail + "%%EOF\n";
const std::string expected = "%PDF-1.5\n" + stream_object + page_head + spaces + page_tail +
                             stream_object + page_head + spaces + page_tail + "%%EOF\n";

TEST(PageGroupBlanking, BlanksEachPageGroupAndNothingElse) {
  ASSERT_EQ(spaces.size(), entry.size());
  EXPECT_EQ(blanked(document), expected);
  // Another group, one that something drawn asks for, stays.
  const std::string form = "<< /Group << /S /Transparency >> >>\n";
  EXPECT_EQ(blanked(form + document), form + expected);
  EXPECT_EQ(blanked(""), "");
}

TEST(PageGroupBlanking, SameWhereverTheWritesSplitTheDocument) {
  for (std::size_t split = 1; split < document.size(); ++split) {
    ASSERT_EQ(blanked(document, {split}), expected) << "split at " << split;
  }
  EXPECT_EQ(blanked(document, std::vector<std::size_t>(document.size() - 1, 1)), expected);
}

TEST(PageGroupBlanking, FailedOutputIsReported) {
  Collected out(true);
  PageGroupBlanking blanking(out);
  const bool written =
      blanking.write(reinterpret_cast<const unsigned char*>(document.data()), document.size());
  EXPECT_FALSE(written && blanking.flush());
}

}  // namespace
