#include "fallback_faces.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FallbackFaces, ScriptOfTheGroupsFirstCharacter) {
  const struct {
    std::u32string group;
    FallbackScript script;
  } cases[] = {
      {U"\u4e2d", FallbackScript::cjk},                  // 中
      {U"\u306e", FallbackScript::cjk},                  // の
      {U"\u30ab", FallbackScript::cjk},                  // カ
      {U"\ud55c", FallbackScript::cjk},                  // 한
      {U"\u3002", FallbackScript::cjk},                  // the ideographic full stop
      {U"\uff21", FallbackScript::cjk},                  // fullwidth A
      {U"\U00020000", FallbackScript::cjk},              // an ideograph past U+FFFF
      {U"\U0001F600", FallbackScript::emoji},            // 😀
      {U"\u2764\ufe0f", FallbackScript::emoji},          // ❤️
      {U"\U0001F1EB\U0001F1F7", FallbackScript::emoji},  // a flag
      {U"\u05d5", FallbackScript::other},                // Hebrew vav
      {U"q\u0301", FallbackScript::other},               // a base and its accent
      {U"\u0627", FallbackScript::other},                // Arabic alef
      {U"", FallbackScript::other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fallback_script(c.group), c.script) << static_cast<unsigned>(c.group[0]);
  }
}

TEST(FallbackFaces, FacesMadeForTheScriptComeFirstAndEveryFaceIsTried) {
  const auto position = [](FallbackScript script, std::wstring_view face) {
    const auto faces = fallback_faces(script);
    for (std::size_t i = 0; i < faces.size(); ++i) {
      if (faces[i] == face) return static_cast<int>(i);
    }
    return -1;
  };
  // Under wine a symbol face has a few ideographs: never before a CJK face.
  EXPECT_LT(position(FallbackScript::cjk, L"WenQuanYi Micro Hei"),
            position(FallbackScript::cjk, L"Symbola"));
  EXPECT_LT(position(FallbackScript::cjk, L"Microsoft YaHei"),
            position(FallbackScript::cjk, L"Segoe UI Symbol"));
  EXPECT_LT(position(FallbackScript::emoji, L"Segoe UI Emoji"),
            position(FallbackScript::emoji, L"Segoe UI"));
  EXPECT_LT(position(FallbackScript::other, L"DejaVu Sans"),
            position(FallbackScript::other, L"Symbola"));
  for (const FallbackScript script :
       {FallbackScript::cjk, FallbackScript::emoji, FallbackScript::other}) {
    for (const wchar_t* face : fallback_faces(FallbackScript::other)) {
      EXPECT_GE(position(script, face), 0);
    }
  }
}

}  // namespace
