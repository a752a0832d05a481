// A build with no drawn printer reads every line left to right.
#include "bidi_levels.h"

std::uint8_t resolve_bidi_levels(std::u32string_view paragraph, BaseDirection,
                                 std::span<const std::size_t>, std::vector<std::uint8_t>& levels) {
  levels.assign(paragraph.size(), 0);
  return 0;
}
