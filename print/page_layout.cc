#include "page_layout.h"

namespace {

constexpr char32_t line_feed = U'\n';
constexpr char32_t form_feed = U'\f';
constexpr char32_t carriage_return = U'\r';

std::vector<std::u32string> blank_sheet() {
  return std::vector<std::u32string>(PageLayout::lines, std::u32string(PageLayout::columns, U' '));
}

}  // namespace

PageLayout::PageLayout(SheetSink& sheets) : sheets_(sheets), rows_(blank_sheet()) {}

bool PageLayout::write(std::u32string_view characters) {
  for (const char32_t character : characters) {
    if (!put(character)) return false;
  }
  return true;
}

bool PageLayout::put(char32_t character) {
  switch (character) {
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
  if (character != U' ') {
    rows_[line_][column_] = character;
    marked_ = true;
  }
  ++column_;
  return true;
}

bool PageLayout::eject() {
  const bool printed = sheets_.print_sheet(rows_);
  ejected_any_ = true;
  // Blanked in place: a new sheet needs no new memory.
  for (std::u32string& row : rows_) row.assign(PageLayout::columns, U' ');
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
