// The levels resolved by Uniscribe's itemizing, as Windows lays out text.
#include "bidi_levels.h"

#include <usp10.h>
#include <windows.h>

#include <vector>

namespace {

// The bidirectional category of each UTF-16 unit, as Windows knows it.
std::vector<WORD> categories_of(const std::vector<WCHAR>& text) {
  std::vector<WORD> categories(text.size());
  if (!text.empty() &&
      !GetStringTypeW(CT_CTYPE2, text.data(), static_cast<int>(text.size()), categories.data())) {
    categories.assign(text.size(), C2_NOTAPPLICABLE);
  }
  return categories;
}

}  // namespace

std::uint8_t resolve_bidi_levels(std::u32string_view paragraph, BaseDirection direction,
                                 std::span<const std::size_t> line_ends,
                                 std::vector<std::uint8_t>& levels) {
  // UTF-16, with the character each unit comes from.
  std::vector<WCHAR> text;
  std::vector<std::size_t> from;
  for (std::size_t i = 0; i < paragraph.size(); ++i) {
    const char32_t character = paragraph[i];
    if (character >= 0x10000 && character <= 0x10ffff) {
      text.push_back(static_cast<WCHAR>(0xd800 + ((character - 0x10000) >> 10)));
      text.push_back(static_cast<WCHAR>(0xdc00 + ((character - 0x10000) & 0x3ff)));
      from.push_back(i);
      from.push_back(i);
    } else {
      text.push_back(static_cast<WCHAR>(character));
      from.push_back(i);
    }
  }
  const std::vector<WORD> categories = categories_of(text);
  // The paragraph's level from its first strong character (rules P2, P3).
  std::uint8_t base = direction == BaseDirection::right_to_left ? 1 : 0;
  if (direction == BaseDirection::automatic) {
    for (const WORD category : categories) {
      if (category == C2_LEFTTORIGHT) break;
      if (category == C2_RIGHTTOLEFT) {
        base = 1;
        break;
      }
    }
  }
  levels.assign(paragraph.size(), base);
  if (text.empty()) return base;
  SCRIPT_CONTROL control{};
  SCRIPT_STATE state{};
  state.uBidiLevel = base;
  std::vector<SCRIPT_ITEM> items(text.size() + 1);
  int count = 0;
  while (ScriptItemize(text.data(), static_cast<int>(text.size()), static_cast<int>(items.size()),
                       &control, &state, items.data(), &count) == E_OUTOFMEMORY) {
    items.resize(items.size() * 2);
  }
  for (int item = 0; item < count; ++item) {
    const auto level = static_cast<std::uint8_t>(items[item].a.s.uBidiLevel);
    for (int unit = items[item].iCharPos; unit < items[item + 1].iCharPos; ++unit) {
      levels[from[static_cast<std::size_t>(unit)]] = level;
    }
  }
  // Rule L1: separators, and the blanks before them and at each line's end,
  // at the paragraph's level; a character's category is its first unit's.
  std::vector<WORD> category_of(paragraph.size(), C2_NOTAPPLICABLE);
  for (std::size_t unit = text.size(); unit-- > 0;) category_of[from[unit]] = categories[unit];
  std::size_t start = 0;
  for (const std::size_t end : line_ends) {
    bool trailing = true;
    for (std::size_t i = end; i-- > start;) {
      const WORD category = category_of[i];
      if (category == C2_SEGMENTSEPARATOR || category == C2_BLOCKSEPARATOR) {
        levels[i] = base;
        trailing = true;
      } else if (category == C2_WHITESPACE && trailing) {
        levels[i] = base;
      } else {
        trailing = false;
      }
    }
    start = end;
  }
  return base;
}
