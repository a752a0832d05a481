#include "page_fit.h"

#include <algorithm>

namespace {

constexpr long hundredths_of_mm_per_inch = 2540;

// The smallest pitch, from `usual` up, at which `count` characters or lines
// fit in `extent`: the renderer fits as many as whole pitches go in it.
int pitch_for(long count, long extent, int usual) {
  const long needed = (count * hundredths_of_mm_per_inch + extent - 1) / extent;
  return static_cast<int>(std::max<long>(usual, needed));
}

}  // namespace

std::optional<PageFit> fit_page(const Media& media) {
  const long width = static_cast<long>(media.width) - media.left - media.right;
  const long length = static_cast<long>(media.length) - media.top - media.bottom;
  if (width <= 0 || length <= 0) return std::nullopt;
  return PageFit{pitch_for(fit_columns, width, 10), pitch_for(fit_lines, length, 6)};
}
