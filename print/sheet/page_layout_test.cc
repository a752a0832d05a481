#include "page_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "page_stream.h"

namespace {

using Rows = std::vector<std::u32string>;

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

// A sheet as the text of its rows: each cell's group, a blank for an empty
// cell, nothing for the cell a two-column group covers.
Rows text_of(const Sheet& sheet) {
  Rows rows;
  for (const std::vector<Cell>& cells : sheet) {
    std::u32string row;
    for (const Cell& cell : cells) {
      if (!cell.blank()) {
        row += cell.text;
      } else if (cell.width != 0) {
        row += U' ';
      }
    }
    rows.push_back(row.substr(0, row.find_last_not_of(U' ') + 1));
  }
  return rows;
}

}  // namespace

// A cell as a failure message shows it.
void PrintTo(const Cell& cell, std::ostream* out) {
  *out << "{" << widen_back(cell.text) << " width " << int{cell.width};
  for (const std::u32string& group : cell.struck) *out << " struck " << widen_back(group);
  if (cell.bold) *out << " bold";
  if (cell.underline) *out << " underlined";
  *out << "}";
}

namespace {

class RecordingSheets : public SheetSink {
 public:
  explicit RecordingSheets(std::size_t fail_at = SIZE_MAX) : fail_at_(fail_at) {}
  bool print_sheet(const Sheet& sheet) override {
    sheets.push_back(text_of(sheet));
    cells.push_back(sheet);
    return sheets.size() <= fail_at_;
  }
  std::vector<Rows> sheets;
  std::vector<Sheet> cells;

 private:
  std::size_t fail_at_;
};

// A sheet with `text` on the given rows, each from column 0, blank elsewhere.
Rows sheet(const std::vector<std::pair<int, std::u32string>>& text) {
  Rows rows(66);
  for (const auto& [row, line] : text) rows[row] = line;
  return rows;
}

// Plain ASCII as the characters it stands for.
std::u32string widen(const std::string& ascii) {
  return std::u32string(ascii.begin(), ascii.end());
}

RecordingSheets lay_out_into(const std::u32string& characters) {
  RecordingSheets sheets;
  PageLayout layout(sheets);
  EXPECT_TRUE(layout.write(characters));
  EXPECT_TRUE(layout.finish());
  return sheets;
}

std::vector<Rows> lay_out(const std::u32string& characters) {
  return lay_out_into(characters).sheets;
}

std::vector<Sheet> lay_out_cells(const std::u32string& characters) {
  return lay_out_into(characters).cells;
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
      {U"abc\r    d", sheet({{0, U"abc d"}})},         // a return alone goes back to column 0
      {U"abc\r   ", sheet({{0, U"abc"}})},             // blanks strike nothing out
      {std::u32string(85, U'x'), sheet({{0, std::u32string(80, U'x')}, {1, U"xxxxx"}})},
      {std::u32string(80, U'y') + U"\r\nz", sheet({{0, std::u32string(80, U'y')}, {1, U"z"}})},
      // A backspace goes one column back, never before the first.
      {U"a\b\b\b  c", sheet({{0, U"a c"}})},
      {U"ab  \b\bd", sheet({{0, U"abd"}})},
      {std::u32string(79, U'y') + U" \bz", sheet({{0, std::u32string(79, U'y') + U"z"}})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lay_out(c.characters), std::vector<Rows>{c.sheet}) << widen_back(c.characters);
  }
}

// Each cell group takes the columns a terminal gives it: the text of a row
// here holds a group's characters in its first cell and nothing for the
// cell a two-column group covers.
TEST(PageLayout, GroupsTakeTheirColumns) {
  const struct {
    std::u32string characters;
    std::vector<std::u32string> cells;  // the first row, cell by cell
  } cases[] = {
      // A mark joins the letter before it: one column for both.
      {U"cafe\u0301|", {U"c", U"a", U"f", U"e\u0301", U"|"}},
      {U"a\u0308\u0323b", {U"a\u0308\u0323", U"b"}},
      // East Asian wide characters and emoji take two columns.
      {U"\u4e2d\u6587|", {U"\u4e2d", U"", U"\u6587", U"", U"|"}},
      {U"\U0001F600|", {U"\U0001F600", U"", U"|"}},
      // A person with a skin tone, a family joined by zero-width joiners, a
      // flag, a heart made an emoji picture by its selector: each one group
      // of two columns.
      {U"\U0001F44D\U0001F3FD|", {U"\U0001F44D\U0001F3FD", U"", U"|"}},
      {U"\U0001F468\u200D\U0001F469\u200D\U0001F467|",
       {U"\U0001F468\u200D\U0001F469\u200D\U0001F467", U"", U"|"}},
      {U"\U0001F1EB\U0001F1F7\U0001F1E9|",
       {U"\U0001F1EB\U0001F1F7", U"", U"\U0001F1E9", U"", U"|"}},
      {U"\u2764\uFE0F\u2764|", {U"\u2764\uFE0F", U"", U"\u2764", U"|"}},
      // Conjoining Hangul: one syllable, two columns.
      {U"\u1112\u1161\u11AB|", {U"\u1112\u1161\u11AB", U"", U"|"}},
      // Right to left in the file's order, one column a letter.
      {U"\u05e9\u05dc\u05d5\u05dd|", {U"\u05e9", U"\u05dc", U"\u05d5", U"\u05dd", U"|"}},
      // A mark with nothing before it on the line stands in a column of its
      // own; format characters alone take none.
      {U"\u0301a", {U"\u0301", U"a"}},
      {U"a\u200B\u2060b", {U"a", U"b"}},
  };
  for (const auto& c : cases) {
    const std::vector<Sheet> sheets = lay_out_cells(c.characters);
    ASSERT_EQ(sheets.size(), 1u);
    std::vector<std::u32string> cells;
    for (const Cell& cell : sheets[0][0]) cells.push_back(cell.text);
    cells.resize(c.cells.size());
    EXPECT_EQ(cells, c.cells) << widen_back(c.characters);
  }
}

TEST(PageLayout, WideGroupThatDoesNotFitGoesOnTheNextLine) {
  const std::u32string text = std::u32string(79, U'a') + U"\u4e2d|";
  EXPECT_EQ(lay_out(text),
            std::vector<Rows>{sheet({{0, std::u32string(79, U'a')}, {1, U"\u4e2d|"}})});
  const std::vector<Sheet> sheets = lay_out_cells(text);
  EXPECT_EQ(sheets[0][1][0].width, 2);
  EXPECT_EQ(sheets[0][1][1].width, 0);
  EXPECT_EQ(sheets[0][1][2].text, U"|");
  // One that fits ends the line exactly.
  EXPECT_EQ(lay_out(std::u32string(78, U'a') + U"\u4e2dz"),
            std::vector<Rows>{sheet({{0, std::u32string(78, U'a') + U"\u4e2d"}, {1, U"z"}})});
}

// Struck over with a backspace, as nroff and a line printer do it.
TEST(PageLayout, OverstrikeShowsBoth) {
  const auto cell = [](std::u32string text, bool bold, bool underline,
                       std::vector<std::u32string> struck = {}, std::uint8_t width = 1) {
    Cell made;
    made.text = std::move(text);
    made.bold = bold;
    made.underline = underline;
    made.struck = std::move(struck);
    made.width = width;
    return made;
  };
  const struct {
    std::u32string characters;
    std::vector<Cell> cells;
  } cases[] = {
      {U"N\bNA\bA", {cell(U"N", true, false), cell(U"A", true, false)}},
      {U"_\bf_\bi", {cell(U"f", false, true), cell(U"i", false, true)}},
      {U"f\b_", {cell(U"f", false, true)}},
      {U"_\bx\bx", {cell(U"x", true, true)}},
      {U"o\b/", {cell(U"o", false, false, {U"/"})}},
      {U"abc\rX", {cell(U"a", false, false, {U"X"}), cell(U"b", false, false)}},
      // A decomposed accent struck twice is bold as a whole.
      {U"e\u0301\be\u0301", {cell(U"e\u0301", true, false)}},
      // A backspace after a wide character strikes over the whole of it.
      {U"\u4e2d\b\u4e2d|",
       {cell(U"\u4e2d", true, false, {}, 2), cell(U"", false, false, {}, 0),
        cell(U"|", false, false)}},
      {U"_\b\u4e2d", {cell(U"\u4e2d", false, true, {}, 2), cell(U"", false, false, {}, 0)}},
      // Whatever is struck there goes over the whole of it, and the next
      // character goes where it would have gone without the strike: an
      // underscore, another character, or one for each of its columns.
      {U"\u4e2d\b_X",
       {cell(U"\u4e2d", false, true, {}, 2), cell(U"", false, false, {}, 0),
        cell(U"X", false, false)}},
      {U"\u4e2d\bx|",
       {cell(U"\u4e2d", false, false, {U"x"}, 2), cell(U"", false, false, {}, 0),
        cell(U"|", false, false)}},
      {U"\u4e2d\b\bab|",
       {cell(U"\u4e2d", false, false, {U"a", U"b"}, 2), cell(U"", false, false, {}, 0),
        cell(U"|", false, false)}},
      {U"X\u4e2d\b\bab|",
       {cell(U"X", false, false), cell(U"\u4e2d", false, false, {U"a", U"b"}, 2),
        cell(U"", false, false, {}, 0), cell(U"|", false, false)}},
  };
  for (const auto& c : cases) {
    const std::vector<Sheet> sheets = lay_out_cells(c.characters);
    ASSERT_EQ(sheets.size(), 1u);
    std::vector<Cell> cells(sheets[0][0].begin(), sheets[0][0].begin() + c.cells.size());
    EXPECT_EQ(cells, c.cells) << widen_back(c.characters);
  }
}

// A wide character in the last two columns struck over stays there: the
// strike goes over it rather than on the next line.
TEST(PageLayout, OverstrikeOnAWideGroupAtTheLineEnd) {
  const std::u32string line = std::u32string(78, U'a') + U"\u4e2d";
  for (const std::u32string strike : {U"\b\u4e2d", U"\b_", U"\bx"}) {
    const std::vector<Sheet> sheets = lay_out_cells(line + strike + U"z");
    ASSERT_EQ(sheets.size(), 1u) << widen_back(strike);
    EXPECT_EQ(text_of(sheets[0]), sheet({{0, line}, {1, U"z"}})) << widen_back(strike);
    EXPECT_EQ(sheets[0][0][78].width, 2) << widen_back(strike);
  }
}

// A cell keeps a fixed number of characters in its group and of groups
// struck over it, as a terminal keeps a fixed number of combining
// characters a cell: what comes past them is dropped, and what follows
// still goes where it would.
TEST(PageLayout, CellsKeepABoundedGroupAndStrikes) {
  std::u32string marked = U"e";
  marked.append(1000, U'\u0301');
  std::u32string family = U"\U0001F468";
  for (int i = 0; i < 1000; ++i) family += U"\u200D\U0001F469";
  std::u32string strikes = U"a";
  for (char32_t letter = U'A'; letter <= U'Z'; ++letter) {
    strikes.push_back(U'\b');
    strikes.push_back(letter);
  }
  // Strikes past the bound still make the cell bold and underlined.
  strikes += U"\ba\b_";
  std::u32string struck;
  for (char32_t letter = U'A'; letter < U'A' + Cell::kept_struck; ++letter) {
    struck.push_back(letter);
  }
  const struct {
    std::u32string characters;
    std::u32string kept;  // the first cell's group
    std::size_t struck;   // and how many groups struck over it
    int next;             // the column the '|' after it lands in
  } cases[] = {
      {marked, marked.substr(0, 16), 0, 1},
      {family, family.substr(0, 16), 0, 2},
      {strikes, U"a", Cell::kept_struck, 1},
  };
  for (const auto& c : cases) {
    std::u32string characters = c.characters;
    characters.push_back(U'|');
    const std::vector<Sheet> sheets = lay_out_cells(characters);
    ASSERT_EQ(sheets.size(), 1u);
    const std::vector<Cell>& row = sheets[0][0];
    EXPECT_EQ(row[0].text, c.kept) << widen_back(c.kept);
    EXPECT_EQ(row[0].struck.size(), c.struck);
    EXPECT_EQ(row[static_cast<std::size_t>(c.next)].text, U"|") << widen_back(c.kept);
  }
  const Cell cell = lay_out_cells(strikes)[0][0][0];
  EXPECT_TRUE(cell.bold);
  EXPECT_TRUE(cell.underline);
  std::u32string kept;
  for (const std::u32string& group : cell.struck) kept += group;
  EXPECT_EQ(kept, struck);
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

// Line feeds in a row are counted past any sheet: the count goes up by one
// at most for each character, so it holds one for the longest file a system
// can hold, where an int stopped at 2^31 (2 GiB of line feeds).
TEST(PageLayout, LineFeedsInARowAreCountedForAnyFile) {
  static_assert(std::numeric_limits<PageLayout::LineCount>::max() >=
                std::numeric_limits<std::streamoff>::max());
  static_assert(std::numeric_limits<PageLayout::LineCount>::max() >=
                std::numeric_limits<std::int64_t>::max());
  // 200 line feeds are 3 sheets of 66 lines and 2 more: the "x" goes on the
  // fourth sheet's third line, and each sheet passed comes out blank.
  const Rows blank = sheet({});
  EXPECT_EQ(lay_out(std::u32string(200, U'\n') + U"x"),
            (std::vector<Rows>{blank, blank, blank, sheet({{2, U"x"}})}));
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
