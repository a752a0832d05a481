#include "bidi.h"

#include <algorithm>

#include "bidi_levels.h"

namespace {

// The first character that can read right to left: below it, every
// character is left to right or neutral.
constexpr char32_t first_right_to_left = 0x590;

bool may_read_right_to_left(const std::vector<Cell>& row) {
  return std::any_of(row.begin(), row.end(), [](const Cell& cell) {
    return !cell.blank() && cell.text[0] >= first_right_to_left;
  });
}

}  // namespace

void visual_order(std::span<const std::uint8_t> levels, std::vector<std::size_t>& order) {
  order.resize(levels.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (levels.empty()) return;
  const std::uint8_t highest = *std::max_element(levels.begin(), levels.end());
  std::uint8_t lowest_odd = highest + 1;
  for (const std::uint8_t level : levels) {
    if (level % 2 == 1) lowest_odd = std::min(lowest_odd, level);
  }
  // From the highest level down to the lowest odd one, each run at that
  // level or above is reversed.
  for (int level = highest; level >= lowest_odd; --level) {
    std::size_t i = 0;
    while (i < levels.size()) {
      if (levels[order[i]] < level) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < levels.size() && levels[order[end]] >= level) ++end;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                   order.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    }
  }
}

bool ReadingOrder::print_sheet(const Sheet& sheet) {
  bool reordered = false;
  std::size_t first = 0;
  while (first < sheet.size()) {
    std::size_t end = first + 1;
    while (end < sheet.size() && sheet.wraps_onto(end)) ++end;
    const bool any =
        std::any_of(sheet.begin() + static_cast<std::ptrdiff_t>(first),
                    sheet.begin() + static_cast<std::ptrdiff_t>(end), may_read_right_to_left);
    if (any && reorder(sheet, first, end, !reordered)) reordered = true;
    first = end;
  }
  return next_.print_sheet(reordered ? shown_ : sheet);
}

bool ReadingOrder::reorder(const Sheet& sheet, std::size_t first, std::size_t end, bool copy) {
  // The paragraph's text: a character for each unit of cells, the base of
  // the group drawn there or a blank; a two-column group and the cell it
  // covers are one unit.
  text_.clear();
  unit_cells_.clear();
  line_ends_.clear();
  const std::size_t columns = PageLayout::columns;
  for (std::size_t row = first; row < end; ++row) {
    const std::vector<Cell>& cells = sheet[row];
    for (std::size_t column = 0; column < cells.size(); ++column) {
      const Cell& cell = cells[column];
      if (cell.width == 0 && column > 0 && cells[column - 1].width == 2) continue;
      text_.push_back(cell.blank() ? U' ' : cell.text[0]);
      unit_cells_.push_back(row * columns + column);
    }
    line_ends_.push_back(text_.size());
  }
  const std::uint8_t paragraph =
      resolve_bidi_levels(text_, BaseDirection::automatic, line_ends_, levels_);
  const bool right_to_left = paragraph % 2 == 1;
  if (!right_to_left &&
      std::all_of(levels_.begin(), levels_.end(), [](std::uint8_t level) { return level == 0; })) {
    return false;
  }
  if (copy) {
    shown_ = sheet;
    shown_.right_to_left.assign(sheet.size(), false);
  }
  std::size_t start = 0;
  for (std::size_t row = first; row < end; ++row) {
    const std::size_t stop = line_ends_[row - first];
    const std::span<const std::uint8_t> line(levels_.data() + start, stop - start);
    visual_order(line, order_);
    std::vector<Cell>& shown = shown_[row];
    const std::vector<Cell>& cells = sheet[row];
    std::size_t column = 0;
    for (const std::size_t unit : order_) {
      const std::size_t from = unit_cells_[start + unit] % columns;
      const std::size_t count = cells[from].width == 2 && from + 1 < cells.size() ? 2 : 1;
      for (std::size_t i = 0; i < count; ++i, ++column) {
        shown[column] = cells[from + i];
        shown[column].level = line[unit];
      }
    }
    shown_.right_to_left[row] = right_to_left;
    start = stop;
  }
  return true;
}

bool joins_neighbours(char32_t character) {
  return (character >= 0x600 && character <= 0x8ff) ||
         (character >= 0x1800 && character <= 0x18af) ||
         (character >= 0xfb50 && character <= 0xfdff) ||
         (character >= 0xfe70 && character <= 0xfefc);
}
