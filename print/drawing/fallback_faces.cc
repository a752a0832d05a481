#include "fallback_faces.h"

#include <iterator>

#include "character_table.h"

namespace {

constexpr const wchar_t* cjk_faces[] = {L"Microsoft YaHei",
                                        L"SimSun",
                                        L"MS Gothic",
                                        L"Malgun Gothic",
                                        L"WenQuanYi Micro Hei",
                                        L"Arial Unicode MS",
                                        L"Segoe UI Symbol",
                                        L"Segoe UI Emoji",
                                        L"Segoe UI",
                                        L"Noto Color Emoji",
                                        L"Symbola",
                                        L"DejaVu Sans"};
constexpr const wchar_t* emoji_faces[] = {
    L"Segoe UI Emoji", L"Segoe UI Symbol",  L"Noto Color Emoji", L"Symbola",
    L"Segoe UI",       L"Arial Unicode MS", L"DejaVu Sans",      L"Microsoft YaHei",
    L"SimSun",         L"MS Gothic",        L"Malgun Gothic",    L"WenQuanYi Micro Hei"};
constexpr const wchar_t* other_faces[] = {
    L"Segoe UI",       L"Arial Unicode MS", L"DejaVu Sans",      L"Segoe UI Symbol",
    L"Segoe UI Emoji", L"Symbola",          L"Noto Color Emoji", L"Microsoft YaHei",
    L"SimSun",         L"MS Gothic",        L"Malgun Gothic",    L"WenQuanYi Micro Hei"};
static_assert(std::size(cjk_faces) == std::size(other_faces) &&
              std::size(emoji_faces) == std::size(other_faces));

bool cjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11ff) || (c >= 0x2e80 && c <= 0x303f) ||
         (c >= 0x3040 && c <= 0x33ff) || (c >= 0x3400 && c <= 0x4dbf) ||
         (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xa960 && c <= 0xa97f) ||
         (c >= 0xac00 && c <= 0xd7ff) || (c >= 0xf900 && c <= 0xfaff) ||
         (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xffef) ||
         (c >= 0x20000 && c <= 0x3ffff);
}

}  // namespace

FallbackScript fallback_script(const std::u32string& group) {
  if (group.empty()) return FallbackScript::other;
  if (cjk(group[0])) return FallbackScript::cjk;
  if (character_class(group[0]).pictographic || (group[0] >= 0x1f1e6 && group[0] <= 0x1f1ff)) {
    return FallbackScript::emoji;
  }
  return FallbackScript::other;
}

std::span<const wchar_t* const> fallback_faces(FallbackScript script) {
  switch (script) {
    case FallbackScript::cjk:
      return cjk_faces;
    case FallbackScript::emoji:
      return emoji_faces;
    case FallbackScript::other:
      break;
  }
  return other_faces;
}
