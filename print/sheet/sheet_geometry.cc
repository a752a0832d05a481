#include "sheet_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "page_layout.h"

namespace {

constexpr double points_per_hundredth_mm = 72.0 / 2540.0;

double points(double hundredths_of_mm) { return hundredths_of_mm * points_per_hundredth_mm; }

// The part of an em above the baseline in most fonts: the em box sits
// centred in its line with the baseline at this height.
constexpr double ascent_per_em = 0.8;

// `index` / `count` of `extent`, to the nearest whole unit (halves up).
int grid_edge(int index, int count, int extent) {
  return static_cast<int>((2LL * index * extent + count) / (2LL * count));
}

bool equal_ignoring_case(std::string_view text, std::string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// The margins on each side of the page as it reads.
struct Sides {
  double left;
  double right;
  double top;
  double bottom;
};

// The paper's margins as they lie on the page read in `orientation`: a
// quarter turn counter-clockwise puts the page's top at the paper's left
// edge and its left at the paper's bottom.
Sides turned(const Sides& paper, Orientation orientation) {
  switch (orientation) {
    case Orientation::landscape:
      return {paper.bottom, paper.top, paper.left, paper.right};
    case Orientation::reverse_landscape:
      return {paper.top, paper.bottom, paper.right, paper.left};
    case Orientation::reverse_portrait:
      return {paper.right, paper.left, paper.bottom, paper.top};
    case Orientation::portrait:
      break;
  }
  return paper;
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

std::optional<double> saved_margin(const char* text) {
  if (text == nullptr) return std::nullopt;
  const std::string_view digits(text);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value) ||
      value < 0) {
    return std::nullopt;
  }
  return value;
}

Orientation saved_orientation(const char* landscape, const char* orientation_requested) {
  if (orientation_requested != nullptr) {
    const std::string_view number(orientation_requested);
    if (number == "4") return Orientation::landscape;
    if (number == "5") return Orientation::reverse_landscape;
    if (number == "6") return Orientation::reverse_portrait;
  }
  if (landscape != nullptr && !equal_ignoring_case(landscape, "false") &&
      !equal_ignoring_case(landscape, "no") && !equal_ignoring_case(landscape, "off")) {
    return Orientation::landscape;
  }
  return Orientation::portrait;
}

Media with_usual_margins(int width, int length) {
  return Media{width, length, 635, 635, 1270, 1270};
}

std::optional<SheetGeometry> sheet_geometry(const Media& media, double advance_per_em,
                                            const SheetOptions& options) {
  // The paper upright, in hundredths of a millimetre, so that the printer's
  // own margins take nothing from the area by rounding: each side the wider
  // of the printer's margin and the user's.
  const PageMargins& saved = options.margins;
  const auto side = [](int own, std::optional<double> points_saved) {
    return std::max(static_cast<double>(own), points_saved.value_or(0) / points_per_hundredth_mm);
  };
  const double left = side(media.left, saved.left);
  const double right = side(media.right, saved.right);
  const double top = side(media.top, saved.top);
  const double bottom = side(media.bottom, saved.bottom);
  if (!(media.width - left - right > 0) || !(media.length - top - bottom > 0) ||
      !(advance_per_em > 0)) {
    return std::nullopt;
  }
  const bool quarter_turn = options.orientation == Orientation::landscape ||
                            options.orientation == Orientation::reverse_landscape;
  const double page_width = quarter_turn ? media.length : media.width;
  const double page_height = quarter_turn ? media.width : media.length;
  const Sides sides = turned({left, right, top, bottom}, options.orientation);
  SheetGeometry geometry{};
  geometry.width = points(page_width);
  geometry.height = points(page_height);
  geometry.half_turn = options.orientation == Orientation::reverse_landscape ||
                       options.orientation == Orientation::reverse_portrait;
  const double printable_width = page_width - sides.left - sides.right;
  const double printable_height = page_height - sides.top - sides.bottom;
  geometry.left = points(sides.left);
  geometry.top = points(sides.top);
  geometry.column_width = points(printable_width) / PageLayout::columns;
  geometry.line_height = points(printable_height) / PageLayout::lines;
  const CellFont font = cell_font(geometry.column_width, geometry.line_height, advance_per_em);
  geometry.font_width = font.width;
  geometry.font_size = font.size;
  geometry.baseline = font.baseline;
  return geometry;
}
