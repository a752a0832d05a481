#ifndef TESTS_SHEET_READ_BACK_H_
#define TESTS_SHEET_READ_BACK_H_

// A printed sheet read back as text extraction places its words, and the
// ruler, a file whose marks show where the 80 by 66 grid lies on the sheet,
// checked against the printable area its printer's PPD file declares: the
// same figures for the sheets either platform's program draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace read_back {

// A word as text extraction places it, in points from the sheet's top left
// corner as the sheet reads: from its first glyph's origin to its last
// glyph's advance.
struct Word {
  double top;
  double left;
  double right;
  double bottom;
  std::string text;
};
struct TextLine {
  double top;
  double right;  // where its last word ends
  std::string words;
  std::vector<Word> boxes;  // its words one by one, left to right
};
using Sheet = std::vector<TextLine>;
struct SheetSize {
  double width = 0;
  double height = 0;
};

// How a sheet's text stands on the paper: upright, or turned a quarter turn
// counter-clockwise (its top at the paper's left edge, its rows running up
// from the paper's bottom edge).
enum class Turn { upright, counter_clockwise };

// The sheets of a listing of `pdftotext -bbox`, read as they stand turned
// by `turn`: each line's words in order across, and where the line stands;
// `size`, the first page's as the paper stands.
inline std::vector<Sheet> sheets_of_listing(const std::string& html, SheetSize& size,
                                            Turn turn = Turn::upright) {
  std::vector<std::vector<Word>> pages;
  const std::regex tag(
      R"re(<page width="([^"]*)" height="([^"]*)"|<word xMin="([^"]*)" yMin="([^"]*)" xMax="([^"]*)" yMax="([^"]*)">([^<]*)</word>)re");
  double height = 0;
  for (auto match = std::sregex_iterator(html.begin(), html.end(), tag);
       match != std::sregex_iterator(); ++match) {
    const auto number = [&](int group) { return std::stod((*match)[group].str()); };
    if ((*match)[1].matched) {
      if (pages.empty()) size = {number(1), number(2)};
      height = number(2);
      pages.emplace_back();
    } else if (!pages.empty()) {
      const std::string text = (*match)[7].str();
      if (turn == Turn::upright) {
        pages.back().push_back({number(4), number(3), number(5), number(6), text});
      } else {
        pages.back().push_back(
            {number(3), height - number(6), height - number(4), number(5), text});
      }
    }
  }
  std::vector<Sheet> sheets;
  for (std::vector<Word>& words : pages) {
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
      return a.top < b.top - 0.5 || (a.top < b.top + 0.5 && a.left < b.left);
    });
    Sheet& sheet = sheets.emplace_back();
    for (const Word& word : words) {
      if (sheet.empty() || word.top > sheet.back().top + 0.5) {
        sheet.push_back({word.top, word.right, word.text, {word}});
      } else {
        sheet.back().words += " " + word.text;
        sheet.back().right = word.right;
        sheet.back().boxes.push_back(word);
      }
    }
  }
  return sheets;
}

// A printable area in points from the top left corner of the sheet as it
// reads.
struct Area {
  double left;
  double top;
  double width;
  double height;
};

// The printable area of the default paper that a PPD file declares, on the
// sheet as it stands turned by `turn`; empty when the file declares none.
inline std::optional<Area> printable_area(const std::string& ppd, Turn turn = Turn::upright) {
  std::smatch paper;
  if (!std::regex_search(ppd, paper, std::regex(R"(\*DefaultPageSize: (\w+))"))) return {};
  const std::string name = paper[1].str();
  std::smatch size;
  std::smatch area;
  const std::string number_pattern = R"re(([\d.]+))re";
  const std::string quoted = R"re([/:][^"]*")re";
  if (!std::regex_search(ppd, size,
                         std::regex("\\*PaperDimension " + name + quoted + number_pattern + " " +
                                    number_pattern)) ||
      !std::regex_search(
          ppd, area,
          std::regex("\\*ImageableArea " + name + quoted + number_pattern + " " + number_pattern +
                     " " + number_pattern + " " + number_pattern))) {
    return {};
  }
  const auto number = [](const std::ssub_match& text) { return std::stod(text.str()); };
  // PostScript's origin is the paper's bottom left corner: the area's
  // corners are left, bottom, right and top from it.
  const double left = number(area[1]);
  const double bottom = number(area[2]);
  const double right = number(area[3]);
  const double top = number(area[4]);
  if (turn == Turn::upright) return Area{left, number(size[2]) - top, right - left, top - bottom};
  // Turned, the paper's bottom edge is the sheet's left and its left edge
  // the sheet's top.
  return Area{bottom, left, top - bottom, right - left};
}

// A page that ghostscript rendered as a grey map (PGM), its pixels from
// the top left.
struct GreyMap {
  long width = 0;
  long height = 0;
  std::string pixels;
  bool inked(long x, long y) const {
    return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]) < 128;
  }
};

// The grey map in `map`, a PGM file's bytes; empty when it is none.
inline std::optional<GreyMap> grey_map(const std::string& map) {
  std::istringstream header(map);
  std::string magic;
  std::vector<long> numbers;
  header >> magic;
  while (numbers.size() < 3 && header) {
    header >> std::ws;
    if (header.peek() == '#') {
      std::string comment;
      std::getline(header, comment);
      continue;
    }
    long number = 0;
    if (header >> number) numbers.push_back(number);
  }
  if (magic != "P5" || numbers.size() != 3 || numbers[2] > 255) return {};
  // One white-space byte ends the header.
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  const auto size = static_cast<std::size_t>(numbers[0] * numbers[1]);
  if (map.size() < start + size) return {};
  return GreyMap{numbers[0], numbers[1], map.substr(start, size)};
}

// The ruler: marks in the first and last columns and a word of ten letters
// on the sheet's fourth line (after the margin), and a mark in the first
// column of its 66th and last, where the file's 60th line, 240 blanks and
// the mark, runs on three lines below its start.
inline std::string ruler() {
  const std::string blanks(34, ' ');
  std::string file = "|";
  file.append(blanks).append("abcdefghij").append(blanks).append("|\r\n");
  for (int line = 2; line < 60; ++line) file += "\r\n";
  file.append(240, ' ').append("Z\r\n");
  return file;
}

// Checks the ruler's sheet against the printable area it should fill:
// columns and lines where 1/80 and 1/66 of the area put them, within 0.3 %
// of its size; each glyph's advance one column, within 3 %.
inline void expect_ruler(const Sheet& sheet, const Area& area, const std::string& label) {
  ASSERT_EQ(sheet.size(), 2u) << label << ": " << (sheet.empty() ? "" : sheet[0].words);
  ASSERT_EQ(sheet[0].boxes.size(), 3u) << label << ": " << sheet[0].words;
  ASSERT_EQ(sheet[1].words, "Z") << label;
  const double column = area.width / 80;
  const double line = area.height / 66;
  const Word& first = sheet[0].boxes[0];
  const Word& word = sheet[0].boxes[1];
  const Word& last = sheet[0].boxes[2];
  const Word& bottom = sheet[1].boxes[0];
  const double near = 0.003 * area.width;
  const double near_down = 0.003 * area.height;
  EXPECT_EQ(first.text, "|") << label;
  EXPECT_EQ(word.text, "abcdefghij") << label;
  EXPECT_EQ(last.text, "|") << label;
  // The first column starts at the printable area's edge, the last ends at
  // the other; each column in between where 1/80 of the width puts it.
  EXPECT_NEAR(first.left, area.left, near) << label;
  EXPECT_NEAR(first.right - first.left, column, 0.03 * column) << label;
  EXPECT_NEAR(word.left, area.left + 35 * column, near) << label;
  EXPECT_NEAR(last.left, area.left + 79 * column, near) << label;
  EXPECT_NEAR(last.right, area.left + area.width, near) << label;
  EXPECT_NEAR(bottom.left, area.left, near) << label;
  // Each glyph advances one column.
  EXPECT_NEAR((word.right - word.left) / 10, column, 0.03 * column) << label;
  // 62 lines between the two, each 1/66 of the height; the first line's
  // text stands in the printable area's fourth line (the middle of its box:
  // how far a box reaches above and below depends on the font), the last's
  // in its last.
  EXPECT_NEAR((bottom.top - first.top) / 62, line, 0.003 * line) << label;
  EXPECT_GT((first.top + first.bottom) / 2, area.top + 3 * line) << label;
  EXPECT_LT((first.top + first.bottom) / 2, area.top + 4 * line) << label;
  EXPECT_LE(bottom.bottom, area.top + area.height + near_down) << label;
  EXPECT_GE(bottom.top, area.top + 65 * line - near_down) << label;
}

}  // namespace read_back

#endif  // TESTS_SHEET_READ_BACK_H_
