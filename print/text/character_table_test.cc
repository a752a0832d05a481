#include "character_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cell_groups.h"

namespace {

// Widths as a terminal gives them, looked up by hand in the Unicode
// Character Database's East Asian widths, categories and emoji properties.
TEST(CharacterTable, WidthsAsATerminalGivesThem) {
  const struct {
    char32_t character;
    int width;
  } cases[] = {
      {U'a', 1},          {U'~', 1},          {U'\u00e9', 1},
      {U'\u00ad', 1},  // soft hyphen shows
      {U'\u05d0', 1},     {U'\u0628', 1},     {U'\u2500', 1},
      {U'\u2764', 1},                      // text-style heart
      {U'\uE000', 1},     {U'\u0378', 1},  // private, unassigned
      {U'\u0301', 0},     {U'\u20e3', 0},     {U'\u0903', 0},
      {U'\u200b', 0},     {U'\u200d', 0},     {U'\ufe0f', 0},
      {U'\u1161', 0},     {U'\u11a8', 0},  // Hangul vowel, final
      {U'\U000E0101', 0}, {U'\u2060', 0},     {U'\u1100', 2},
      {U'\u3000', 2},     {U'\u4e2d', 2},     {U'\uac00', 2},
      {U'\uff21', 2},     {U'\U0001F600', 2}, {U'\U0001F3FB', 2},
      {U'\u231a', 2},                                              // watch: emoji
      {U'\U00020000', 2}, {U'\U0002FFFD', 2}, {U'\U0001F1E6', 2},  // unassigned plane 2
  };
  for (const auto& c : cases) {
    EXPECT_EQ(character_class(c.character).width, c.width)
        << std::hex << static_cast<std::uint32_t>(c.character);
  }
}

TEST(CharacterTable, PropertiesThatJoinGroups) {
  EXPECT_EQ(character_class(U'\u0301').grapheme, GraphemeBreak::extend);
  EXPECT_TRUE(character_class(U'\u0301').mark);
  EXPECT_EQ(character_class(U'\u200d').grapheme, GraphemeBreak::zwj);
  EXPECT_EQ(character_class(U'\U0001F1E6').grapheme, GraphemeBreak::regional_indicator);
  EXPECT_EQ(character_class(U'\u0903').grapheme, GraphemeBreak::spacing_mark);
  EXPECT_EQ(character_class(U'\uac00').grapheme, GraphemeBreak::lv);
  EXPECT_EQ(character_class(U'\uac01').grapheme, GraphemeBreak::lvt);
  EXPECT_TRUE(character_class(U'\U0001F600').pictographic);
  EXPECT_TRUE(character_class(U'\u2764').emoji);
  EXPECT_TRUE(character_class(U'7').emoji);
  EXPECT_FALSE(character_class(U'a').emoji);
  EXPECT_FALSE(character_class(U'a').mark);
}

// Cell groups split a text where the Unicode Character Database's own test
// of grapheme clusters splits it, on every line of that test.
TEST(CellGroups, SplitAsTheUnicodeBreakTestDoes) {
  std::ifstream test(UNICODE_DATA_DIR "/auxiliary/GraphemeBreakTest.txt");
  if (!test) {
    GTEST_SKIP() << UNICODE_DATA_DIR
        "/auxiliary/GraphemeBreakTest.txt is not installed (Debian package unicode-data)";
  }
  int lines = 0;
  for (std::string line; std::getline(test, line);) {
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    // "÷ 0020 × 0308 ÷": a code point, then whether a group ends after it.
    std::vector<std::u32string> wanted;
    std::u32string text;
    std::istringstream words(line);
    bool starts = true;
    for (std::string word; words >> word;) {
      if (word == "\xc3\xb7") {  // ÷
        starts = true;
      } else if (word == "\xc3\x97") {  // ×
        starts = false;
      } else {
        const auto character = static_cast<char32_t>(std::stoul(word, nullptr, 16));
        if (starts) wanted.emplace_back();
        wanted.back() += character;
        text += character;
      }
    }
    std::vector<std::u32string> groups;
    CellGroup group;
    for (const char32_t character : text) {
      if (!group.continues(character)) {
        if (!group.empty()) groups.push_back(group.text());
        group.clear();
      }
      group.add(character);
    }
    groups.push_back(group.text());
    EXPECT_EQ(groups, wanted) << line;
    ++lines;
  }
  EXPECT_GT(lines, 500);
}

TEST(CellGroups, WidthOfAGroupIsItsBases) {
  const struct {
    std::u32string group;
    int width;
  } cases[] = {
      {U"e\u0301", 1},
      {U"\u4e2d\u0301", 2},
      {U"\U0001F44D\U0001F3FD", 2},
      {U"\U0001F1EB\U0001F1F7", 2},
      {U"\u2764\ufe0f", 2},   // an emoji picture
      {U"\u2764\ufe0e", 1},   // the text form
      {U"a\ufe0f", 1},        // no emoji to make a picture of
      {U"1\ufe0f\u20e3", 2},  // a keycap
      {U"\u1100\u1161", 2},   // a Hangul syllable of jamo
      {U"\u0915\u093f", 1},   // a Devanagari consonant and its vowel sign
      {U"\u0301", 1},         // a mark alone shows
      {U"\u200b", 0},         // an invisible format character alone does not
  };
  for (const auto& c : cases) {
    CellGroup group;
    for (const char32_t character : c.group) {
      EXPECT_TRUE(group.empty() || group.continues(character));
      group.add(character);
    }
    EXPECT_EQ(group.width(), c.width) << std::hex << static_cast<std::uint32_t>(c.group[0]);
  }
}

}  // namespace
