#ifndef PRINT_CELL_GROUPS_H_
#define PRINT_CELL_GROUPS_H_

#include <cstddef>
#include <string>

#include "character_table.h"

// A cell group: a base character and the characters that join it (combining
// marks, joiners, variation selectors, emoji modifiers, the second half of
// a flag), by the rules for extended grapheme clusters. It is drawn as one
// in the columns its base takes, as a terminal shows it.
class CellGroup {
 public:
  // The characters a group keeps, its base among them, as a terminal keeps
  // a fixed number of combining characters a cell: room for the longest
  // emoji sequences. What joins a group past them still belongs to it (its
  // width, and where it ends, are as before) but is dropped, so that a
  // group of any length takes the same time and memory a character.
  static constexpr std::size_t kept_characters = 16;

  bool empty() const { return text_.empty(); }
  // Whether `character` goes on this group rather than starting the next;
  // never for an empty group.
  bool continues(char32_t character) const { return continues(character_class(character)); }
  // Adds `character` to the group: its start, or a character that continues it.
  void add(char32_t character) { add(character, character_class(character)); }
  // The same for a character whose class is looked up already, as the
  // layout does once for each.
  bool continues(const CharacterClass& next) const;
  void add(char32_t character, const CharacterClass& next);
  void clear();

  // The characters kept, as the file has them.
  const std::u32string& text() const { return text_; }
  // The columns it takes: 2 for a wide or emoji base (or an emoji
  // presentation, or a flag), 1 for any other, and for a combining mark
  // with no base; 0 for invisible format characters alone, which print
  // nothing.
  int width() const;

 private:
  std::u32string text_;
  CharacterClass last_{};
  // The columns of the first character that takes any.
  int base_width_ = 0;
  bool has_mark_ = false;
  bool emoji_base_ = false;
  bool emoji_presentation_ = false;
  // Regional indicators at the group's end: a pair is a flag.
  int regional_indicators_ = 0;
  // An extended pictographic character with only extending characters after
  // it: a joiner after it joins the next pictograph.
  bool pictograph_run_ = false;
  bool pictograph_joined_ = false;
};

#endif  // PRINT_CELL_GROUPS_H_
