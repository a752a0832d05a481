#ifndef PRINT_PAGE_LAYOUT_H_
#define PRINT_PAGE_LAYOUT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "page_stream.h"

// Where laid-out sheets go: a printer that draws text, not one that takes bytes.
class SheetSink {
 public:
  virtual ~SheetSink() = default;
  // One sheet, `PageLayout::lines` rows of `PageLayout::columns` characters
  // each, blank where nothing was printed; false when it could not be printed.
  virtual bool print_sheet(const std::vector<std::wstring>& rows) = 0;
};

// Lays the printer stream out on sheets the way a line printer moves its
// carriage: a carriage return goes back to column 0, a line feed down one
// line in the same column, and a form feed to the top of the next sheet.
// Every other byte but a control code is one character at the carriage,
// which then moves right.
// Only the sheet being filled is kept.
class PageLayout : public ByteSink {
 public:
  // What fits the printable area of a sheet.
  static constexpr int columns = 80;
  static constexpr int lines = 66;

  explicit PageLayout(SheetSink& sheets);

  // False once a sheet could not be printed.
  bool write(const unsigned char* bytes, std::size_t count) override;
  // The end of the job: prints the sheet being filled when anything is on it,
  // or when the job has had no sheet yet; false when it could not be printed.
  bool finish();

 private:
  bool put(unsigned char byte);
  bool eject();

  SheetSink& sheets_;
  std::vector<std::wstring> rows_;
  int line_ = 0;
  int column_ = 0;
  bool marked_ = false;
  bool ejected_any_ = false;
};

// The character a byte of the file stands for, in the Windows Latin
// character set the printer's fonts cover; 0 for a control code, which
// prints nothing and takes no column.
wchar_t character_of(unsigned char byte);

#endif  // PRINT_PAGE_LAYOUT_H_
