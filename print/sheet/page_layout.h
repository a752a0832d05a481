#ifndef PRINT_PAGE_LAYOUT_H_
#define PRINT_PAGE_LAYOUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cell_groups.h"

// What is printed in one cell of a sheet's grid.
struct Cell {
  // The groups struck over a cell's own that it keeps: as many as paper
  // shows apart. Later ones are dropped, so that any number of strikes on
  // one cell takes the same time and memory a strike.
  static constexpr std::size_t kept_struck = 8;

  // The cell group drawn from this cell: a base character and the
  // characters that join it, as the file has them. Empty for a blank cell,
  // and for the cell that a two-column group on its left covers.
  std::u32string text;
  // Other groups struck over this one (with a backspace, or a carriage
  // return), each drawn over it in the same cells; at most `kept_struck`.
  std::vector<std::u32string> struck;
  // The columns the group takes from here: 1 or 2; 0 for a cell that a
  // two-column group on its left covers, where a group struck under that
  // one may still stand, in one column.
  std::uint8_t width = 1;
  bool bold = false;       // struck over with itself, as nroff makes bold
  bool underline = false;  // struck over with an underscore
  // Its embedding level by the bidirectional algorithm, set by the step
  // that puts a row in the order it reads in: odd for right to left.
  std::uint8_t level = 0;

  bool blank() const { return text.empty(); }
  bool operator==(const Cell&) const = default;
};

// A sheet: `PageLayout::lines` rows of `PageLayout::columns` cells each.
struct Sheet : std::vector<std::vector<Cell>> {
  using vector::vector;
  // The rows a line too long for the row above goes on in: the rest of the
  // same line, as a terminal wraps it.
  std::vector<bool> wrapped;
  // The rows of a line that reads right to left, set by the step that puts
  // each row in the order it reads in.
  std::vector<bool> right_to_left;

  bool wraps_onto(std::size_t row) const { return row < wrapped.size() && wrapped[row]; }
  bool reads_right_to_left(std::size_t row) const {
    return row < right_to_left.size() && right_to_left[row];
  }
};

// Where laid-out sheets go: a printer that draws text, not one that takes bytes.
class SheetSink {
 public:
  virtual ~SheetSink() = default;
  // One sheet; false when it could not be printed.
  virtual bool print_sheet(const Sheet& sheet) = 0;
};

// Lays the printer stream's characters out on sheets as a terminal shows
// them and a line printer moves its carriage: a carriage return goes back
// to column 0, a line feed down one line in the same column, a form feed to
// the top of the next sheet, and a backspace one column back. Each cell
// group takes the columns its width gives it at the carriage, which then
// moves right past them; a group struck over another is drawn over it.
// Controls that print nothing never get here. Only the sheet being filled
// is kept.
class PageLayout {
 public:
  // The sheet the page stream was made for: a line of 80 columns, and a page
  // (at most 64 line advances) with two lines to spare, as on a 66-line form.
  static constexpr int columns = 80;
  static constexpr int lines = 66;
  // Counts lines below the sheet's top, one at most for each character, so
  // it holds a count for any file a system can hold: none can overflow it.
  using LineCount = long long;

  explicit PageLayout(SheetSink& sheets);

  // False once a sheet could not be printed.
  bool write(std::u32string_view characters);
  // The end of the job: prints the sheet being filled when anything is on it,
  // or when the job has had no sheet yet; false when it could not be printed.
  bool finish();

 private:
  bool put(char32_t character);
  bool place_group();
  bool place(std::u32string_view group, int width);
  bool eject();

  SheetSink& sheets_;
  Sheet sheet_;
  // The rows anything is printed on, which a new sheet must blank.
  std::array<bool, lines> used_{};
  // Lines below the sheet's top: counted far past the sheet, never wrapping.
  LineCount line_ = 0;
  int column_ = 0;
  // The group being read: placed once the next character shows it whole;
  // a printable ASCII character alone is held in `ascii_` instead.
  CellGroup group_;
  char32_t ascii_ = 0;
  bool marked_ = false;
  bool ejected_any_ = false;
};

#endif  // PRINT_PAGE_LAYOUT_H_
