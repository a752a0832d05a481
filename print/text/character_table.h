#ifndef PRINT_CHARACTER_TABLE_H_
#define PRINT_CHARACTER_TABLE_H_

#include <cstdint>

// A character's grapheme cluster break property, as the Unicode Character
// Database gives it.
enum class GraphemeBreak : std::uint8_t {
  other,
  cr,
  lf,
  control,
  extend,
  zwj,
  regional_indicator,
  prepend,
  spacing_mark,
  l,
  v,
  t,
  lv,
  lvt,
};

// What the sheet layout needs to know of one character, from the table made
// from the Unicode Character Database.
struct CharacterClass {
  // The columns a terminal gives it as a base: 2 for East Asian Wide and
  // Fullwidth and for emoji presentation, 0 for combining marks and
  // format characters (and the vowels and finals of conjoining Hangul), 1
  // for every other.
  std::uint8_t width = 1;
  GraphemeBreak grapheme = GraphemeBreak::other;
  bool pictographic = false;  // Extended_Pictographic
  bool emoji = false;         // Emoji: a variation selector 16 makes it an emoji picture
  bool mark = false;          // a combining mark (general category M)

  bool operator==(const CharacterClass&) const = default;
};

CharacterClass character_class(char32_t character);

#endif  // PRINT_CHARACTER_TABLE_H_
