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

// How the sheet's text stands on the paper, as the spooler numbers its
// orientations 3 to 6: upright, turned a quarter turn counter-clockwise
// (read along the long side, its top at the paper's left edge), a quarter
// turn clockwise (its top at the paper's right edge), or half a turn.
enum class Orientation { portrait, landscape, reverse_landscape, reverse_portrait };

// Margins the user saved, in points (1/72 inch) from the paper's edges as
// the paper stands upright; a side left empty keeps the printer's own.
struct PageMargins {
  std::optional<double> left;
  std::optional<double> right;
  std::optional<double> top;
  std::optional<double> bottom;
};

// What the user's saved options make of the sheet beyond its paper.
struct SheetOptions {
  PageMargins margins;
  Orientation orientation = Orientation::portrait;
};

// A saved margin as the spooler's own text printing takes it: a number of
// points, not negative. Empty for anything else (null included): such a
// margin is passed over and the printer's stays.
std::optional<double> saved_margin(const char* text);

// The orientation the saved `landscape` and `orientation-requested` ask for,
// either null when not saved: an `orientation-requested` of 4, 5 or 6 turns
// the sheet; else a `landscape` of any value but false, no or off turns it
// as 4 does; anything else leaves it upright.
Orientation saved_orientation(const char* landscape, const char* orientation_requested);

// Where the 80 by 66 grid of a sheet lies, in points (1/72 inch) from the
// top left corner of the page as it reads.
struct SheetGeometry {
  double width;  // the page as it reads: the paper's length for a quarter turn
  double height;
  double left;  // the printable area's top left corner
  double top;
  double column_width;  // exactly 1/80 of the printable width
  double line_height;   // exactly 1/66 of the printable height
  double font_size;     // the height of the font's em, no taller than a line
  double font_width;    // the width of its em: each glyph advances one column
  double baseline;      // from the top of a line to the baseline of its text
  // The page is drawn upside down on a page of `width` by `height`. The
  // spooler turns a page wider than its paper a quarter turn
  // counter-clockwise to fit it; upside down, it ends a quarter turn clockwise.
  bool half_turn = false;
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

// The grid on the printable area of `media` inside the saved margins, turned
// as `options` ask, for a fixed-pitch font whose every glyph advances
// `advance_per_em` of its em: the font is as tall as lets a glyph fit its
// column and its em fit the line, and as wide as makes each glyph's advance
// one column, so that the text runs on column by column with nothing to
// correct. A saved margin narrower than the printer's leaves the printer's.
// Empty when nothing is printable.
std::optional<SheetGeometry> sheet_geometry(const Media& media, double advance_per_em,
                                            const SheetOptions& options = {});

#endif  // PRINT_SHEET_GEOMETRY_H_
