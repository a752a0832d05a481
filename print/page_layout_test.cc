#include "page_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "page_stream.h"

namespace {

using Rows = std::vector<std::wstring>;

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
Rows sheet(const std::vector<std::pair<int, std::wstring>>& text) {
  Rows rows(66, std::wstring(80, L' '));
  for (const auto& [row, line] : text) rows[row].replace(0, line.size(), line);
  return rows;
}

std::vector<Rows> lay_out(const std::string& bytes) {
  RecordingSheets sheets;
  PageLayout layout(sheets);
  EXPECT_TRUE(layout.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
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
  RecordingSheets sheets;
  PageLayout layout(sheets);
  EXPECT_EQ(copy_to_printer(source, layout), CopyResult::printed);
  EXPECT_TRUE(layout.finish());
  return sheets.sheets;
}

TEST(PageLayout, TenByteExampleOnOneSheet) {
  const std::string file = {0x41, 0x42, 0x09, 0x44, 0x0D, 0x0A, 0x45, 0x0D, 0x0A, 0x46};
  EXPECT_EQ(print(file), std::vector<Rows>{sheet({{3, L"AB   D"}, {4, L"E"}, {5, L"F"}})});
}

TEST(PageLayout, EachPageOfTheStreamIsOneSheet) {
  // The first page has three line advances above its first line, each later
  // page four: the margin and the line end of the page before.
  std::string file;
  std::vector<std::pair<int, std::wstring>> first;
  std::vector<std::pair<int, std::wstring>> second;
  std::vector<std::pair<int, std::wstring>> third;
  for (int line = 1; line <= 125; ++line) {
    const std::string text = "line " + std::to_string(line) + std::string(70, '.');
    file += text + "\r\n";
    const std::wstring wide(text.begin(), text.end());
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
    std::string bytes;
    Rows sheet;
  } cases[] = {
      {"ab\ncd", sheet({{0, L"ab"}, {1, L"  cd"}})},  // a line feed keeps the column
      {"abc\rX", sheet({{0, L"Xbc"}})},               // a return alone goes back to column 0
      {"abc\r  _", sheet({{0, L"ab_"}})},             // blanks strike nothing out
      {std::string("a\x1a\x00\x7f"
                   "b",
                   5),
       sheet({{0, L"ab"}})},  // control codes take no column
      {std::string(85, 'x'), sheet({{0, std::wstring(80, L'x')}, {1, L"xxxxx"}})},
      {std::string(80, 'y') + "\r\nz", sheet({{0, std::wstring(80, L'y')}, {1, L"z"}})},
      {"\xe9t\xe9 \x80"
       "5 \xff",
       sheet({{0, L"\u00e9t\u00e9 \u20ac5 \u00ff"}})},
  };
  for (const auto& c : cases) EXPECT_EQ(lay_out(c.bytes), std::vector<Rows>{c.sheet}) << c.bytes;
}

TEST(PageLayout, SheetsBreakAtFormFeedsAndPastTheLastLine) {
  std::string lines_70;
  std::vector<std::pair<int, std::wstring>> first;
  std::vector<std::pair<int, std::wstring>> rest;
  for (int line = 0; line < 70; ++line) {
    const std::wstring text = L"L" + std::to_wstring(line);
    lines_70 += std::string(text.begin(), text.end()) + "\r\n";
    (line < 66 ? first : rest).push_back({line % 66, text});
  }
  EXPECT_EQ(lay_out(lines_70), (std::vector<Rows>{sheet(first), sheet(rest)}));

  // Paper moved on past the last line keeps the carriage's column.
  EXPECT_EQ(lay_out("ab" + std::string(67, '\n') + "c"),
            (std::vector<Rows>{sheet({{0, L"ab"}}), sheet({{1, L"  c"}})}));

  const Rows blank = sheet({});
  const struct {
    std::string bytes;
    std::vector<Rows> sheets;
  } cases[] = {
      // A full sheet and then a form feed are one sheet, not two.
      {std::string(65, '\n') + "x\f", {sheet({{65, L"x"}})}},
      // Every form feed ejects a sheet, a blank one too; the last sheet comes
      // out only when something is on it.
      {"a\f\fb", {sheet({{0, L"a"}}), blank, sheet({{0, L"b"}})}},
      {"a\f\r\n\r\n", {sheet({{0, L"a"}})}},
      {"\f\f", {blank, blank}},
      // A job always has a sheet.
      {"", {blank}},
      {"\r\n\r\n\r\n", {blank}},
  };
  for (const auto& c : cases) EXPECT_EQ(lay_out(c.bytes), c.sheets) << c.bytes;
}

TEST(PageLayout, FailedSheetStopsTheJob) {
  RecordingSheets sheets(1);
  PageLayout layout(sheets);
  const std::string bytes = "a\fb\fc\fd";
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = 0;
  while (at < bytes.size() && layout.write(data + at, 1)) ++at;
  // The second sheet failed at the second form feed; nothing more is tried.
  EXPECT_EQ(at, 3u);
  EXPECT_EQ(sheets.sheets.size(), 2u);
  RecordingSheets none(0);
  PageLayout failing(none);
  EXPECT_FALSE(failing.finish());
}

TEST(PageLayout, CharactersOfTheWindowsLatinSet) {
  const struct {
    unsigned char byte;
    wchar_t character;
  } cases[] = {
      {'A', L'A'},       {' ', L' '},       {'~', L'~'},       {0x00, 0},         {0x1a, 0},
      {0x1b, 0},         {0x7f, 0},         {0x80, L'\u20ac'}, {0x81, 0},         {0x8a, L'\u0160'},
      {0x96, L'\u2013'}, {0x9f, L'\u0178'}, {0xa0, L'\u00a0'}, {0xe9, L'\u00e9'}, {0xff, L'\u00ff'},
  };
  for (const auto& c : cases) EXPECT_EQ(character_of(c.byte), c.character) << int{c.byte};
}

}  // namespace
