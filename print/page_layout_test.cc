#include "page_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "page_stream.h"

namespace {

using Rows = std::vector<std::u32string>;

class RecordingSheets : public SheetSink {
 public:
  explicit RecordingSheets(std::size_t fail_at = SIZE_MAX) : fail_at_(fail_at) {}
  bool print_sheet(const Rows& rows) override {
    sheets.push_back(rows);
    return sheets.size() <= fail_at_;
  }
  std::vector<Rows> sheets;

 private:
  std::size_t fail_at_;
};

// A sheet with `text` on the given rows, each from column 0, blank elsewhere.
Rows sheet(const std::vector<std::pair<int, std::u32string>>& text) {
  Rows rows(66, std::u32string(80, U' '));
  for (const auto& [row, line] : text) rows[row].replace(0, line.size(), line);
  return rows;
}

// Plain ASCII as the characters it stands for.
std::u32string widen(const std::string& ascii) {
  return std::u32string(ascii.begin(), ascii.end());
}

// The characters' code points, for a failure message.
std::string widen_back(const std::u32string& characters) {
  std::string text;
  for (const char32_t character : characters) {
    if (character >= 0x20 && character < 0x7f) {
      text += static_cast<char>(character);
    } else {
      text += "<U+" + std::to_string(character);
      text += '>';
    }
  }
  return text;
}

std::vector<Rows> lay_out(const std::u32string& characters) {
  RecordingSheets sheets;
  PageLayout layout(sheets);
  EXPECT_TRUE(layout.write(characters));
  EXPECT_TRUE(layout.finish());
  return sheets.sheets;
}

// What the printer is sent for `file`, through the page stream.
std::vector<Rows> print(const std::string& file) {
  class StringSource : public ByteSource {
   public:
    explicit StringSource(const std::string& bytes) : bytes_(bytes) {}
    Block read() override {
      if (done_ || bytes_.empty()) return {Status::end_of_file, {}};
      done_ = true;
      return {Status::bytes,
              {reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size()}};
    }
    bool ready() const override { return true; }

   private:
    const std::string& bytes_;
    bool done_ = false;
  } source(file);
  class StringSink : public ByteSink {
   public:
    bool write(const unsigned char* bytes, std::size_t count) override {
      text.append(bytes, bytes + count);
      return true;
    }
    std::string text;
  } stream;
  EXPECT_EQ(copy_to_printer(source, stream), CopyResult::printed);
  return lay_out(widen(stream.text));
}

TEST(PageLayout, TenByteExampleOnOneSheet) {
  const std::string file = {0x41, 0x42, 0x09, 0x44, 0x0D, 0x0A, 0x45, 0x0D, 0x0A, 0x46};
  EXPECT_EQ(print(file), std::vector<Rows>{sheet({{3, U"AB   D"}, {4, U"E"}, {5, U"F"}})});
}

TEST(PageLayout, EachPageOfTheStreamIsOneSheet) {
  // The first page has three line advances above its first line, each later
  // page four: the margin and the line end of the page before.
  std::string file;
  std::vector<std::pair<int, std::u32string>> first;
  std::vector<std::pair<int, std::u32string>> second;
  std::vector<std::pair<int, std::u32string>> third;
  for (int line = 1; line <= 125; ++line) {
    const std::string text = "line " + std::to_string(line) + std::string(70, '.');
    file += text + "\r\n";
    const std::u32string wide = widen(text);
    if (line <= 60)
      first.push_back({line + 2, wide});
    else if (line <= 120)
      second.push_back({line - 60 + 3, wide});
    else
      third.push_back({line - 120 + 3, wide});
  }
  EXPECT_EQ(print(file), (std::vector<Rows>{sheet(first), sheet(second), sheet(third)}));
}

TEST(PageLayout, CarriageMovesAsOnALinePrinter) {
  const struct {
    std::u32string characters;
    Rows sheet;
  } cases[] = {
      {U"ab\ncd", sheet({{0, U"ab"}, {1, U"  cd"}})},  // a line feed keeps the column
      {U"abc\rX", sheet({{0, U"Xbc"}})},               // a return alone goes back to column 0
      {U"abc\r  _", sheet({{0, U"ab_"}})},             // blanks strike nothing out
      {std::u32string(85, U'x'), sheet({{0, std::u32string(80, U'x')}, {1, U"xxxxx"}})},
      {std::u32string(80, U'y') + U"\r\nz", sheet({{0, std::u32string(80, U'y')}, {1, U"z"}})},
      // A character past U+FFFF is one column, as every other is.
      {U"\U0001F600\u00e9\u20ac\U0001D11Ex", sheet({{0, U"\U0001F600\u00e9\u20ac\U0001D11Ex"}})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lay_out(c.characters), std::vector<Rows>{c.sheet}) << widen_back(c.characters);
  }
}

TEST(PageLayout, SheetsBreakAtFormFeedsAndPastTheLastLine) {
  std::u32string lines_70;
  std::vector<std::pair<int, std::u32string>> first;
  std::vector<std::pair<int, std::u32string>> rest;
  for (int line = 0; line < 70; ++line) {
    std::u32string text(1, U'L');
    text += widen(std::to_string(line));
    lines_70 += text + U"\r\n";
    (line < 66 ? first : rest).push_back({line % 66, text});
  }
  EXPECT_EQ(lay_out(lines_70), (std::vector<Rows>{sheet(first), sheet(rest)}));

  // Paper moved on past the last line keeps the carriage's column.
  EXPECT_EQ(lay_out(U"ab" + std::u32string(67, U'\n') + U"c"),
            (std::vector<Rows>{sheet({{0, U"ab"}}), sheet({{1, U"  c"}})}));

  const Rows blank = sheet({});
  const struct {
    std::u32string characters;
    std::vector<Rows> sheets;
  } cases[] = {
      // A full sheet and then a form feed are one sheet, not two.
      {std::u32string(65, U'\n') + U"x\f", {sheet({{65, U"x"}})}},
      // Every form feed ejects a sheet, a blank one too; the last sheet comes
      // out only when something is on it.
      {U"a\f\fb", {sheet({{0, U"a"}}), blank, sheet({{0, U"b"}})}},
      {U"a\f\r\n\r\n", {sheet({{0, U"a"}})}},
      {U"\f\f", {blank, blank}},
      // A job always has a sheet.
      {U"", {blank}},
      {U"\r\n\r\n\r\n", {blank}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lay_out(c.characters), c.sheets) << widen_back(c.characters);
}

TEST(PageLayout, FailedSheetStopsTheJob) {
  RecordingSheets sheets(1);
  PageLayout layout(sheets);
  const std::u32string characters = U"a\fb\fc\fd";
  std::size_t at = 0;
  while (at < characters.size() && layout.write(characters.substr(at, 1))) ++at;
  // The second sheet failed at the second form feed; nothing more is tried.
  EXPECT_EQ(at, 3u);
  EXPECT_EQ(sheets.sheets.size(), 2u);
  RecordingSheets none(0);
  PageLayout failing(none);
  EXPECT_FALSE(failing.finish());
}

}  // namespace
