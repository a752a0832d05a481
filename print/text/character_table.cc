#include "character_table.h"

#include <algorithm>
#include <iterator>

namespace {

struct Row {
  char32_t first;
  char32_t last;
  std::uint16_t packed;
};

constexpr Row table[] = {
#include "character_table.inc"
};

CharacterClass unpack(std::uint16_t packed) {
  CharacterClass found;
  found.width = static_cast<std::uint8_t>(packed & 0x3);
  found.grapheme = static_cast<GraphemeBreak>(packed >> 2 & 0xf);
  found.pictographic = (packed >> 6 & 1) != 0;
  found.emoji = (packed >> 7 & 1) != 0;
  found.mark = (packed >> 8 & 1) != 0;
  return found;
}

}  // namespace

CharacterClass character_class(char32_t character) {
  // Printable ASCII, most of most files, without a search.
  if (character >= 0x20 && character < 0x7f) {
    CharacterClass ascii;
    // Digits, '#' and '*' start keycaps.
    ascii.emoji =
        (character >= U'0' && character <= U'9') || character == U'#' || character == U'*';
    return ascii;
  }
  const Row* const found =
      std::upper_bound(std::begin(table), std::end(table), character,
                       [](char32_t wanted, const Row& row) { return wanted < row.first; });
  if (found == std::begin(table) || character > std::prev(found)->last) return CharacterClass{};
  return unpack(std::prev(found)->packed);
}
