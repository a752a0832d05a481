#include "page_layout.h"

namespace {

constexpr unsigned char line_feed = 0x0a;
constexpr unsigned char form_feed = 0x0c;
constexpr unsigned char carriage_return = 0x0d;

// 0x80 to 0x9f in the Windows Latin character set; 0 where it has none.
constexpr wchar_t high_controls[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

std::vector<std::wstring> blank_sheet() {
  return std::vector<std::wstring>(PageLayout::lines, std::wstring(PageLayout::columns, L' '));
}

}  // namespace

wchar_t character_of(unsigned char byte) {
  if (byte < 0x20 || byte == 0x7f) return 0;
  if (byte >= 0x80 && byte < 0xa0) return high_controls[byte - 0x80];
  return byte;
}

PageLayout::PageLayout(SheetSink& sheets) : sheets_(sheets), rows_(blank_sheet()) {}

bool PageLayout::write(const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!put(bytes[i])) return false;
  }
  return true;
}

bool PageLayout::put(unsigned char byte) {
  switch (byte) {
    case carriage_return:
      column_ = 0;
      return true;
    case line_feed:
      // The sheet changes only when something is printed below its last line,
      // so that a full sheet and a form feed make one sheet, not two.
      ++line_;
      return true;
    case form_feed:
      // A printer starts the next sheet at its left margin too.
      return eject();
  }
  const wchar_t character = character_of(byte);
  if (character == 0) return true;
  // Past the last column a line printer goes on at the start of the next line.
  if (column_ >= columns) {
    column_ = 0;
    ++line_;
  }
  // Below the last line the paper moves on to the next sheet, carriage and all.
  while (line_ >= lines) {
    const int below = line_ - lines;
    const int column = column_;
    if (!eject()) return false;
    line_ = below;
    column_ = column;
  }
  // A blank leaves what is printed below it, as a struck space does on paper.
  if (character != L' ') {
    rows_[line_][column_] = character;
    marked_ = true;
  }
  ++column_;
  return true;
}

bool PageLayout::eject() {
  const bool printed = sheets_.print_sheet(rows_);
  ejected_any_ = true;
  rows_ = blank_sheet();
  line_ = 0;
  column_ = 0;
  marked_ = false;
  return printed;
}

bool PageLayout::finish() {
  // A last sheet that only the margin moved down is never pulled out of a printer either.
  if (marked_ || !ejected_any_) return eject();
  return true;
}
