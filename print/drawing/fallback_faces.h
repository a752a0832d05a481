#ifndef PRINT_FALLBACK_FACES_H_
#define PRINT_FALLBACK_FACES_H_

#include <span>
#include <string>

// What a group the fixed-pitch face lacks is written in, as far as the
// choice of a fallback face goes: each kind has faces made for it.
enum class FallbackScript { cjk, emoji, other };

// The kind of `group`, by its first character: Chinese, Japanese and Korean
// (ideographs, kana, Hangul, their symbols and fullwidth forms), emoji and
// pictographs, or any other.
FallbackScript fallback_script(const std::u32string& group);

// The faces to try, in order, for a group of `script`: the ones Windows
// keeps for it, then those a Linux system under wine offers for it, then
// every other. So one word comes from one face, not a symbol face's few
// ideographs among another's.
std::span<const wchar_t* const> fallback_faces(FallbackScript script);

#endif  // PRINT_FALLBACK_FACES_H_
