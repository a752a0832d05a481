#ifndef PRINT_BIDI_LEVELS_H_
#define PRINT_BIDI_LEVELS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The direction a paragraph is read in: from its first strong character
// (rules P2 and P3 of the bidirectional algorithm), or as given.
enum class BaseDirection { automatic, left_to_right, right_to_left };

// The embedding level of each character of `paragraph` by the Unicode
// Bidirectional Algorithm (rules P2 to I2), in `levels`, with rule L1 at
// the end of each of its lines: `line_ends` are where they end, the last at
// `paragraph.size()`. Returns the paragraph's own level: odd when it reads
// right to left. The platform's library resolves them: FriBidi or
// Uniscribe.
std::uint8_t resolve_bidi_levels(std::u32string_view paragraph, BaseDirection direction,
                                 std::span<const std::size_t> line_ends,
                                 std::vector<std::uint8_t>& levels);

#endif  // PRINT_BIDI_LEVELS_H_
