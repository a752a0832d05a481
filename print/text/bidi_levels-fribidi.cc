// The levels resolved by GNU FriBidi, as GTK, Pango and terminals resolve them.
#include <fribidi.h>

#include <algorithm>
#include <vector>

#include "bidi_levels.h"

std::uint8_t resolve_bidi_levels(std::u32string_view paragraph, BaseDirection direction,
                                 std::span<const std::size_t> line_ends,
                                 std::vector<std::uint8_t>& levels) {
  const auto length = static_cast<FriBidiStrIndex>(paragraph.size());
  const auto* const text = reinterpret_cast<const FriBidiChar*>(paragraph.data());
  std::vector<FriBidiCharType> types(paragraph.size());
  std::vector<FriBidiBracketType> brackets(paragraph.size());
  std::vector<FriBidiLevel> resolved(paragraph.size());
  fribidi_get_bidi_types(text, length, types.data());
  fribidi_get_bracket_types(text, length, types.data(), brackets.data());
  FriBidiParType base = direction == BaseDirection::left_to_right   ? FRIBIDI_PAR_LTR
                        : direction == BaseDirection::right_to_left ? FRIBIDI_PAR_RTL
                                                                    : FRIBIDI_PAR_ON;
  levels.assign(paragraph.size(), 0);
  // Fails only for want of memory: the paragraph then reads left to right.
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base,
                                          resolved.data()) == 0) {
    return 0;
  }
  std::size_t start = 0;
  for (const std::size_t end : line_ends) {
    // Only the levels: the order is the caller's to make.
    [[maybe_unused]] const FriBidiLevel highest = fribidi_reorder_line(
        0, types.data(), static_cast<FriBidiStrIndex>(end - start),
        static_cast<FriBidiStrIndex>(start), base, resolved.data(), nullptr, nullptr);
    start = end;
  }
  std::transform(resolved.begin(), resolved.end(), levels.begin(),
                 [](FriBidiLevel level) { return static_cast<std::uint8_t>(std::max(0, +level)); });
  return FRIBIDI_IS_RTL(base) ? 1 : 0;
}
