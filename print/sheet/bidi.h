#ifndef PRINT_BIDI_H_
#define PRINT_BIDI_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "page_layout.h"

// Whether `character` is of a script whose letters join their neighbours:
// Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic, Mongolian. Such a
// letter's drawing depends on the letters beside it.
bool joins_neighbours(char32_t character);

// The order that rule L2 of the bidirectional algorithm shows a line's
// characters in, given their embedding `levels`: `order[i]` is the index
// of the character shown i-th from the left. Applied to the levels in that
// order, it gives back the line's own order.
void visual_order(std::span<const std::uint8_t> levels, std::vector<std::size_t>& order);

// Puts each row of a sheet in the order it reads in before `next` draws it,
// as a terminal with bidirectional support shows its screen: each line
// (its row and those it wraps onto) is a paragraph of the bidirectional
// algorithm, its direction from its first strong character, and each row
// of it is shown in visual order: a right-to-left line from the right edge,
// the runs of right-to-left letters in it reversed, numbers and
// left-to-right text as they are. Each cell keeps its level, so that the
// canvas shapes and mirrors what reads right to left as such. A sheet with
// nothing that reads right to left goes on as it is.
class ReadingOrder : public SheetSink {
 public:
  explicit ReadingOrder(SheetSink& next) : next_(next) {}
  bool print_sheet(const Sheet& sheet) override;

 private:
  // Lays out the paragraph of rows [first, end) in `shown_`, a copy of
  // `sheet` made first when `copy`; false, with nothing done, when nothing
  // in it reads right to left.
  bool reorder(const Sheet& sheet, std::size_t first, std::size_t end, bool copy);

  SheetSink& next_;
  Sheet shown_;
  // Reused from paragraph to paragraph.
  std::u32string text_;
  std::vector<std::size_t> unit_cells_;  // the first cell of each unit, as row * columns + column
  std::vector<std::size_t> line_ends_;
  std::vector<std::uint8_t> levels_;
  std::vector<std::size_t> order_;
};

#endif  // PRINT_BIDI_H_
