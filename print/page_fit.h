#ifndef PRINT_PAGE_FIT_H_
#define PRINT_PAGE_FIT_H_

#include <optional>

// A sheet as the spooler reports a destination's media: its size and the
// margins the printer cannot print on, in hundredths of a millimetre.
struct Media {
  int width;
  int length;
  int left;
  int right;
  int bottom;
  int top;
};

// The pitch asked of the spooler's text renderer.
struct PageFit {
  int characters_per_inch;
  int lines_per_inch;

  bool operator==(const PageFit&) const = default;
};

// What must fit on one sheet: a line of 80 columns, and a page of the stream
// (at most 64 line advances) with two lines to spare, as on a 66-line form.
inline constexpr int fit_columns = 80;
inline constexpr int fit_lines = 66;

// The pitch at which `fit_columns` by `fit_lines` lie inside the printable
// area of `media`: 10 characters and 6 lines per inch where they fit, else
// the smallest whole pitch that does. Empty when nothing is printable.
std::optional<PageFit> fit_page(const Media& media);

#endif  // PRINT_PAGE_FIT_H_
