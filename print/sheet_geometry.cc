#include "sheet_geometry.h"

#include <algorithm>

#include "page_layout.h"

namespace {

constexpr double points_per_hundredth_mm = 72.0 / 2540.0;

double points(long hundredths_of_mm) {
  return static_cast<double>(hundredths_of_mm) * points_per_hundredth_mm;
}

// The part of an em above the baseline in most fonts: the em box sits
// centred in its line with the baseline at this height.
constexpr double ascent_per_em = 0.8;

// `index` / `count` of `extent`, to the nearest whole unit (halves up).
int grid_edge(int index, int count, int extent) {
  return static_cast<int>((2LL * index * extent + count) / (2LL * count));
}

}  // namespace

CellFont cell_font(double column_width, double line_height, double advance_per_em) {
  const double width = column_width / advance_per_em;
  const double size = std::min(width, line_height);
  return {size, width, (line_height - size) / 2 + ascent_per_em * size};
}

int column_edge(int column, int printable_width) {
  return grid_edge(column, PageLayout::columns, printable_width);
}

int line_edge(int line, int printable_height) {
  return grid_edge(line, PageLayout::lines, printable_height);
}

Media with_usual_margins(int width, int length) {
  return Media{width, length, 635, 635, 1270, 1270};
}

std::optional<SheetGeometry> sheet_geometry(const Media& media, double advance_per_em) {
  const long printable_width = static_cast<long>(media.width) - media.left - media.right;
  const long printable_length = static_cast<long>(media.length) - media.top - media.bottom;
  if (printable_width <= 0 || printable_length <= 0 || advance_per_em <= 0) return std::nullopt;
  SheetGeometry geometry{};
  geometry.width = points(media.width);
  geometry.height = points(media.length);
  geometry.left = points(media.left);
  geometry.top = points(media.top);
  geometry.column_width = points(printable_width) / PageLayout::columns;
  geometry.line_height = points(printable_length) / PageLayout::lines;
  const CellFont font = cell_font(geometry.column_width, geometry.line_height, advance_per_em);
  geometry.font_width = font.width;
  geometry.font_size = font.size;
  geometry.baseline = font.baseline;
  return geometry;
}
