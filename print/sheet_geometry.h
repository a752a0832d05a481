#ifndef PRINT_SHEET_GEOMETRY_H_
#define PRINT_SHEET_GEOMETRY_H_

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

  bool operator==(const Media&) const = default;
};

// A sheet of `width` by `length` with the margins the spooler's client
// library gives a size it knows no margins for: a quarter of an inch at the
// sides, half an inch at top and bottom.
Media with_usual_margins(int width, int length);

// Where the 80 by 66 grid of a sheet lies, in points (1/72 inch) from the
// sheet's top left corner.
struct SheetGeometry {
  double width;  // the sheet
  double height;
  double left;  // the printable area's top left corner
  double top;
  double column_width;  // exactly 1/80 of the printable width
  double line_height;   // exactly 1/66 of the printable height
  double font_size;     // the height of the font's em, no taller than a line
  double font_width;    // the width of its em: each glyph advances one column
  double baseline;      // from the top of a line to the baseline of its text
};

// The font for one cell of `column_width` by `line_height` (in any unit),
// for a fixed-pitch font whose every glyph advances `advance_per_em` of its
// em: as tall as lets a glyph fit its column and its em fit the line, and as
// wide as makes each glyph's advance one column.
struct CellFont {
  double size;      // the height of its em
  double width;     // the width of its em
  double baseline;  // from the top of a line to the baseline of its text
};
CellFont cell_font(double column_width, double line_height, double advance_per_em);

// Where column `column` (0 to 80) of a printable area `printable_width`
// device units wide starts, and line `line` (0 to 66) of one
// `printable_height` high: each edge rounded on its own, so that no error
// grows across the sheet and column 80 and line 66 are its far edges.
int column_edge(int column, int printable_width);
int line_edge(int line, int printable_height);

// The grid on the printable area of `media`, for a fixed-pitch font whose
// every glyph advances `advance_per_em` of its em: the font is as tall as
// lets a glyph fit its column and its em fit the line, and as wide as makes
// each glyph's advance one column, so that the text runs on column by
// column with nothing to correct. Empty when nothing is printable.
std::optional<SheetGeometry> sheet_geometry(const Media& media, double advance_per_em);

#endif  // PRINT_SHEET_GEOMETRY_H_
