#include "cell_groups.h"

#include <algorithm>

namespace {

constexpr char32_t emoji_presentation_selector = U'\uFE0F';

using enum GraphemeBreak;

bool is_control(GraphemeBreak kind) { return kind == cr || kind == lf || kind == control; }

}  // namespace

bool CellGroup::continues(const CharacterClass& next) const {
  if (text_.empty()) return false;
  const GraphemeBreak before = last_.grapheme;
  const GraphemeBreak after = next.grapheme;
  if (before == cr && after == lf) return true;
  if (is_control(before) || is_control(after)) return false;
  // Conjoining Hangul: a syllable's leading consonants, vowels and finals.
  if (before == l && (after == l || after == v || after == lv || after == lvt)) return true;
  if ((before == lv || before == v) && (after == v || after == t)) return true;
  if ((before == lvt || before == t) && after == t) return true;
  if (after == extend || after == zwj || after == spacing_mark) return true;
  if (before == prepend) return true;
  // An emoji sequence: pictographs joined by zero-width joiners.
  if (pictograph_joined_ && next.pictographic) return true;
  // Flags: regional indicators go in pairs.
  if (before == regional_indicator && after == regional_indicator) {
    return regional_indicators_ % 2 == 1;
  }
  return false;
}

void CellGroup::add(char32_t character, const CharacterClass& next) {
  if (text_.size() < kept_characters) text_.push_back(character);
  if (base_width_ == 0) {
    base_width_ = next.width;
    emoji_base_ = next.emoji;
  }
  has_mark_ = has_mark_ || next.mark;
  if (character == emoji_presentation_selector && emoji_base_) emoji_presentation_ = true;
  regional_indicators_ = next.grapheme == regional_indicator ? regional_indicators_ + 1 : 0;
  // Extend* after a pictograph keeps the run; a joiner then links the next.
  pictograph_joined_ = pictograph_run_ && next.grapheme == zwj;
  if (next.pictographic) {
    pictograph_run_ = true;
  } else if (next.grapheme != extend) {
    pictograph_run_ = false;
  }
  last_ = next;
}

void CellGroup::clear() { *this = CellGroup(); }

int CellGroup::width() const {
  if (regional_indicators_ >= 2 || emoji_presentation_) return 2;
  if (base_width_ > 0) return std::min(base_width_, 2);
  return has_mark_ ? 1 : 0;
}
