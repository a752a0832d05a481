#include "page_layout.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char32_t line_feed = U'\n';
constexpr char32_t form_feed = U'\f';
constexpr char32_t carriage_return = U'\r';
constexpr char32_t backspace = U'\b';
constexpr std::u32string_view underscore = U"_";

Sheet blank_sheet() {
  Sheet sheet(PageLayout::lines, std::vector<Cell>(PageLayout::columns));
  sheet.wrapped.resize(PageLayout::lines);
  return sheet;
}

// What `group`, `width` columns wide, struck over what `cell` holds leaves
// there, as on paper: both, a character struck twice bold, one struck with
// an underscore underlined.
void strike(Cell& cell, std::u32string_view group, int width) {
  if (cell.blank()) {
    // Most groups are one character, and the cell's own room holds it.
    if (group.size() == 1) {
      cell.text.push_back(group[0]);
    } else {
      cell.text = group;
    }
    cell.width = static_cast<std::uint8_t>(width);
  } else if (group == cell.text) {
    cell.bold = true;
  } else if (group == underscore) {
    cell.underline = true;
  } else if (cell.text == underscore && cell.struck.empty()) {
    cell.text = group;
    // A cell a two-column group covers stays covered.
    if (cell.width != 0) cell.width = static_cast<std::uint8_t>(width);
    cell.underline = true;
  } else if (cell.struck.size() < Cell::kept_struck &&
             std::find(cell.struck.begin(), cell.struck.end(), group) == cell.struck.end()) {
    cell.struck.emplace_back(group);
  }
}

// Marks `row[column]` as the right half of the two-column group on its left.
// What was printed there stays, struck under it; a two-column group that
// started there keeps only its own cell.
void cover(std::vector<Cell>& row, int column) {
  Cell& covered = row[static_cast<std::size_t>(column)];
  if (covered.width == 2) row[static_cast<std::size_t>(column) + 1].width = 1;
  covered.width = 0;
}

}  // namespace

PageLayout::PageLayout(SheetSink& sheets) : sheets_(sheets), sheet_(blank_sheet()) {}

bool PageLayout::write(std::u32string_view characters) {
  for (const char32_t character : characters) {
    if (!put(character)) return false;
  }
  return true;
}

bool PageLayout::put(char32_t character) {
  // Printable ASCII, most of most files, takes a path of its own: it joins
  // no group before it but one that a prepended mark starts, so that group
  // is whole, and it may start one that a mark after it joins.
  if (character >= 0x20 && character < 0x7f) {
    if (ascii_ != 0) {
      const char32_t before = ascii_;
      ascii_ = character;
      return place(std::u32string_view(&before, 1), 1);
    }
    if (group_.continues(character)) {
      group_.add(character);
      return true;
    }
    if (!place_group()) return false;
    ascii_ = character;
    return true;
  }
  if (ascii_ != 0) {
    group_.add(ascii_);
    ascii_ = 0;
  }
  // A group is placed once it is whole: when a character that does not go
  // on it comes, or a carriage move.
  const CharacterClass next = character_class(character);
  if (group_.continues(next)) {
    group_.add(character, next);
    return true;
  }
  if (!place_group()) return false;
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
    case backspace:
      // Back one column, as a terminal's cursor and a printer's carriage go;
      // never before the first.
      column_ = std::max(0, std::min(column_, columns) - 1);
      return true;
  }
  group_.add(character, next);
  return true;
}

bool PageLayout::place_group() {
  if (ascii_ != 0) {
    const char32_t character = ascii_;
    ascii_ = 0;
    return place(std::u32string_view(&character, 1), 1);
  }
  if (group_.empty()) return true;
  const bool placed = place(group_.text(), group_.width());
  group_.clear();
  return placed;
}

bool PageLayout::place(std::u32string_view group, int width) {
  // Format characters alone print nothing and take no column.
  if (width == 0) return true;
  // A blank leaves what is printed below it, as a struck space does on paper.
  const bool blank = group.size() == 1 && group[0] == U' ';
  // A group struck on the right half of a two-column one (a backspace after
  // it goes back there) goes over the whole of it, as a terminal's pager
  // shows it, and the carriage then goes on past it, where it would have
  // gone without the strike.
  int group_end = 0;
  if (!blank && line_ < lines && column_ > 0 && column_ < columns) {
    const Cell& here = sheet_[static_cast<std::size_t>(line_)][column_];
    if (here.width == 0 && here.blank()) {
      --column_;
      group_end = column_ + 2;
    }
  }
  // Past the last column a line printer goes on at the start of the next
  // line; so does a two-column group that does not fit before it.
  const bool wraps = column_ + width > columns;
  if (wraps) {
    column_ = 0;
    ++line_;
  }
  // Below the last line the paper moves on to the next sheet, carriage and all.
  while (line_ >= lines) {
    const long long below = line_ - lines;
    const int column = column_;
    if (!eject()) return false;
    line_ = below;
    column_ = column;
  }
  if (wraps) sheet_.wrapped[static_cast<std::size_t>(line_)] = true;
  const int start = column_;
  column_ = std::max(start + width, group_end);
  if (blank) return true;
  std::vector<Cell>& row = sheet_[static_cast<std::size_t>(line_)];
  Cell& cell = row[start];
  strike(cell, group, width);
  if (cell.width == 2) cover(row, start + 1);
  used_[static_cast<std::size_t>(line_)] = true;
  marked_ = true;
  return true;
}

bool PageLayout::eject() {
  const bool printed = sheets_.print_sheet(sheet_);
  ejected_any_ = true;
  // Blanked in place: a new sheet needs no new memory.
  for (std::size_t line = 0; line < sheet_.size(); ++line) {
    sheet_.wrapped[line] = false;
    if (!used_[line]) continue;
    used_[line] = false;
    for (Cell& cell : sheet_[line]) {
      if (!cell.blank() || cell.width != 1) {
        cell.text.clear();
        cell.struck.clear();
        cell.width = 1;
        cell.bold = false;
        cell.underline = false;
      }
    }
  }
  line_ = 0;
  column_ = 0;
  marked_ = false;
  return printed;
}

bool PageLayout::finish() {
  if (!place_group()) return false;
  // A last sheet that only the margin moved down is never pulled out of a printer either.
  if (marked_ || !ejected_any_) return eject();
  return true;
}
