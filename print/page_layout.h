#ifndef PRINT_PAGE_LAYOUT_H_
#define PRINT_PAGE_LAYOUT_H_

#include <string>
#include <string_view>
#include <vector>

// Where laid-out sheets go: a printer that draws text, not one that takes bytes.
class SheetSink {
 public:
  virtual ~SheetSink() = default;
  // One sheet, `PageLayout::lines` rows of `PageLayout::columns` characters
  // each, a space where nothing was printed; false when it could not be printed.
  virtual bool print_sheet(const std::vector<std::u32string>& rows) = 0;
};

// Lays the printer stream's characters out on sheets the way a line printer
// moves its carriage: a carriage return goes back to column 0, a line feed
// down one line in the same column, and a form feed to the top of the next
// sheet. Every other character is one column at the carriage, which then
// moves right; controls that print nothing never get here.
// Only the sheet being filled is kept.
class PageLayout {
 public:
  // The sheet the page stream was made for: a line of 80 columns, and a page
  // (at most 64 line advances) with two lines to spare, as on a 66-line form.
  static constexpr int columns = 80;
  static constexpr int lines = 66;

  explicit PageLayout(SheetSink& sheets);

  // False once a sheet could not be printed.
  bool write(std::u32string_view characters);
  // The end of the job: prints the sheet being filled when anything is on it,
  // or when the job has had no sheet yet; false when it could not be printed.
  bool finish();

 private:
  bool put(char32_t character);
  bool eject();

  SheetSink& sheets_;
  std::vector<std::u32string> rows_;
  int line_ = 0;
  int column_ = 0;
  bool marked_ = false;
  bool ejected_any_ = false;
};

#endif  // PRINT_PAGE_LAYOUT_H_
