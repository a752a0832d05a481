#include "characters.h"

#include <gtest/gtest.h>

#include <ios>
#include <string>
#include <vector>

namespace {

// `bytes` fed in blocks of `block` bytes, so that sequences straddle blocks.
CharacterSet check(const std::string& bytes, std::size_t block) {
  CharacterSetCheck checker;
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    const std::string part = bytes.substr(at, block);
    checker.add(reinterpret_cast<const unsigned char*>(part.data()), part.size());
  }
  return checker.result();
}

std::u32string decode(CharacterSet set, const std::string& bytes, std::size_t block) {
  CharacterDecoder decoder(set);
  std::u32string characters;
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    const std::string part = bytes.substr(at, block);
    decoder.decode(reinterpret_cast<const unsigned char*>(part.data()), part.size(), characters);
  }
  decoder.finish(characters);
  return characters;
}

constexpr std::size_t blocks[] = {1, 2, 3, 65536};

TEST(CharacterSetCheck, WellFormedUtf8ThroughoutIsUtf8) {
  const struct {
    const char* bytes;
    CharacterSet set;
  } cases[] = {
      {"", CharacterSet::utf8},
      {"plain ASCII\r\n\t\f\x7f", CharacterSet::utf8},
      {"caf\xc3\xa9 \xe2\x82\xac \xe2\x95\x94\xe2\x95\x90 \xf0\x9f\x98\x80", CharacterSet::utf8},
      // The ends of each range: U+0080, U+07FF, U+0800, U+D7FF, U+E000,
      // U+FFFF, U+10000, U+10FFFF.
      {"\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf", CharacterSet::utf8},
      {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", CharacterSet::utf8},
      // Latin-1 "café", a lone continuation byte, bytes never in UTF-8.
      {"caf\xe9", CharacterSet::code_page_437},
      {"a\x80z", CharacterSet::code_page_437},
      {"\xfe\xff", CharacterSet::code_page_437},
      // Overlong forms of '/' and of U+0800 less one.
      {"\xc0\xaf", CharacterSet::code_page_437},
      {"\xe0\x9f\xbf", CharacterSet::code_page_437},
      {"\xf0\x8f\xbf\xbf", CharacterSet::code_page_437},
      // Surrogates, and past U+10FFFF.
      {"\xed\xa0\x80", CharacterSet::code_page_437},
      {"\xed\xbf\xbf", CharacterSet::code_page_437},
      {"\xf4\x90\x80\x80", CharacterSet::code_page_437},
      {"\xf5\x80\x80\x80", CharacterSet::code_page_437},
      // Cut short: at the end, and by the next character.
      {"ok \xe2\x82", CharacterSet::code_page_437},
      {"\xe2\x82z", CharacterSet::code_page_437},
      // Code page 437 box drawing and 0xf1 (plus-minus).
      {"\xc9\xcd\xcd\xbb \xf1", CharacterSet::code_page_437},
  };
  for (const auto& c : cases) {
    for (const std::size_t block : blocks) {
      EXPECT_EQ(check(c.bytes, block), c.set) << c.bytes << " in blocks of " << block;
    }
  }
}

TEST(CharacterDecoder, CodePage437AsItsChartHasIt) {
  const struct {
    unsigned char byte;
    char32_t character;
  } cases[] = {
      {0x80, U'Ç'},      {0x81, U'ü'}, {0x82, U'é'}, {0x8e, U'Ä'}, {0x90, U'É'}, {0x94, U'ö'},
      {0x9b, U'¢'},      {0x9c, U'£'}, {0x9d, U'¥'}, {0x9e, U'₧'}, {0x9f, U'ƒ'}, {0xa0, U'á'},
      {0xa4, U'ñ'},      {0xa8, U'¿'}, {0xa9, U'⌐'}, {0xaa, U'¬'}, {0xab, U'½'}, {0xac, U'¼'},
      {0xae, U'«'},      {0xaf, U'»'}, {0xb0, U'░'}, {0xb1, U'▒'}, {0xb2, U'▓'}, {0xb3, U'│'},
      {0xb4, U'┤'},      {0xb9, U'╣'}, {0xba, U'║'}, {0xbb, U'╗'}, {0xbc, U'╝'}, {0xbf, U'┐'},
      {0xc0, U'└'},      {0xc4, U'─'}, {0xc5, U'┼'}, {0xc8, U'╚'}, {0xc9, U'╔'}, {0xcd, U'═'},
      {0xce, U'╬'},      {0xd9, U'┘'}, {0xda, U'┌'}, {0xdb, U'█'}, {0xdc, U'▄'}, {0xdf, U'▀'},
      {0xe0, U'α'},      {0xe1, U'ß'}, {0xe2, U'Γ'}, {0xe3, U'π'}, {0xe4, U'Σ'}, {0xe6, U'µ'},
      {0xea, U'Ω'},      {0xec, U'∞'}, {0xef, U'∩'}, {0xf0, U'≡'}, {0xf1, U'±'}, {0xf2, U'≥'},
      {0xf3, U'≤'},      {0xf4, U'⌠'}, {0xf5, U'⌡'}, {0xf6, U'÷'}, {0xf7, U'≈'}, {0xf8, U'°'},
      {0xf9, U'∙'},      {0xfa, U'·'}, {0xfb, U'√'}, {0xfc, U'ⁿ'}, {0xfd, U'²'}, {0xfe, U'■'},
      {0xff, U'\u00a0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(CharacterSet::code_page_437, std::string(1, static_cast<char>(c.byte)), 1),
              std::u32string(1, c.character))
        << std::hex << int{c.byte};
  }
}

// All 128 of the upper half, row by row as the code page's chart has them,
// typed from the chart.
TEST(CharacterDecoder, CodePage437UpperHalfWhole) {
  const std::u32string rows[] = {
      U"ÇüéâäàåçêëèïîìÄÅ", U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", U"áíóúñÑªº¿⌐¬½¼¡«»", U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
      U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧", U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", U"αßΓπΣσµτΦΘΩδ∞φε∩", U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0",
  };
  for (int row = 0; row < 8; ++row) {
    ASSERT_EQ(rows[row].size(), 16u) << row;
    std::string bytes;
    for (int column = 0; column < 16; ++column)
      bytes += static_cast<char>(0x80 + 16 * row + column);
    for (int column = 0; column < 16; ++column) {
      EXPECT_EQ(decode(CharacterSet::code_page_437, bytes, 16)[column], rows[row][column])
          << std::hex << 0x80 + 16 * row + column;
    }
  }
}

TEST(CharacterDecoder, AsciiTheSameInBothSets) {
  std::string ascii;
  std::u32string expected;
  for (char byte = 0x20; byte < 0x7f; ++byte) {
    ascii += byte;
    expected += static_cast<char32_t>(byte);
  }
  for (const CharacterSet set : {CharacterSet::utf8, CharacterSet::code_page_437}) {
    EXPECT_EQ(decode(set, ascii, 7), expected);
  }
}

TEST(CharacterDecoder, ControlsOtherThanTheCarriageMovesPrintNothing) {
  std::string c0;
  for (int byte = 0; byte < 0x20; ++byte) c0 += static_cast<char>(byte);
  c0 += '\x7f';
  for (const CharacterSet set : {CharacterSet::utf8, CharacterSet::code_page_437}) {
    EXPECT_EQ(decode(set, "a" + c0 + "b", 3), U"a\b\n\f\rb");
  }
  // C1 controls and a byte order mark, in UTF-8.
  EXPECT_EQ(decode(CharacterSet::utf8,
                   "\xef\xbb\xbf"
                   "a\xc2\x80\xc2\x9b"
                   "b\xc2\x9f",
                   1),
            U"ab");
}

TEST(CharacterDecoder, Utf8AcrossBlocks) {
  const struct {
    const char* bytes;
    std::u32string characters;
  } cases[] = {
      {"caf\xc3\xa9 \xe2\x82\xac\r\n", U"café €\r\n"},
      {"\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97", U"╔═╗"},
      {"\xf0\x9f\x98\x80!\xf4\x8f\xbf\xbd", U"\U0001F600!\U0010FFFD"},
      {"\xc2\xa0\xdf\xbf\xe0\xa0\x80\xef\xbf\xbd", U"\u00a0\u07ff\u0800\ufffd"},
      // Not well-formed (the file changed after it was checked): one
      // replacement for each broken sequence, and the text around it kept.
      {"a\xe9z", U"a\ufffdz"},
      {"a\xe2\x82z", U"a\ufffdz"},
      {"a\xed\xa0\x80z", U"a\ufffd\ufffd\ufffdz"},
      {"\xe2\x82\xe2\x82\xac", U"\ufffd€"},
      {"end\xf0\x9f\x98", U"end\ufffd"},
      // A sequence cut short leaves no narrower range for the next one.
      {"\xed\x41\xc2\xa9", U"\ufffdA\u00a9"},
  };
  for (const auto& c : cases) {
    for (const std::size_t block : blocks) {
      EXPECT_EQ(decode(CharacterSet::utf8, c.bytes, block), c.characters)
          << c.bytes << " in blocks of " << block;
    }
  }
}

// Noncharacters are well-formed, and keep a file UTF-8, but are never
// text: each is one replacement character, in its column.
TEST(CharacterDecoder, NoncharactersAreReplaced) {
  const struct {
    const char* bytes;
    std::u32string characters;
  } cases[] = {
      // U+FDD0 and U+FDEF, the ends of the block, and just outside it.
      {"a\xef\xb7\x90z", U"a\ufffdz"},
      {"a\xef\xb7\xafz", U"a\ufffdz"},
      {"\xef\xb7\x8f\xef\xb7\xb0", U"\ufdcf\ufdf0"},
      // The last two of the first plane, of the second, and of the last;
      // the characters just before them print.
      {"\xef\xbf\xbe\xef\xbf\xbf", U"\ufffd\ufffd"},
      {"\xf0\x9f\xbf\xbe\xf0\x9f\xbf\xbf", U"\ufffd\ufffd"},
      {"\xf4\x8f\xbf\xbe\xf4\x8f\xbf\xbf", U"\ufffd\ufffd"},
      {"\xef\xbf\xbd\xf0\x9f\xbf\xbd", U"\ufffd\U0001fffd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check(c.bytes, 1), CharacterSet::utf8) << c.bytes;
    for (const std::size_t block : blocks) {
      EXPECT_EQ(decode(CharacterSet::utf8, c.bytes, block), c.characters)
          << c.bytes << " in blocks of " << block;
    }
  }
}

// Each length of sequence at both ends of its range, as the encoding's
// table has them.
TEST(Utf8Of, EachLengthAtTheEndsOfItsRange) {
  const struct {
    char32_t character;
    const char* bytes;
  } cases[] = {
      {U'\0', "\x00"},
      {U'\x7f', "\x7f"},
      {U'\x80', "\xc2\x80"},
      {U'\u07ff', "\xdf\xbf"},
      {U'\u0800', "\xe0\xa0\x80"},
      {U'\ud7ff', "\xed\x9f\xbf"},
      {U'\ue000', "\xee\x80\x80"},
      {U'\uffff', "\xef\xbf\xbf"},
      {U'\U00010000', "\xf0\x90\x80\x80"},
      {U'\U0001F600', "\xf0\x9f\x98\x80"},
      {U'\U0010FFFF', "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& c : cases) {
    const std::string bytes = c.character == 0 ? std::string(1, '\0') : std::string(c.bytes);
    EXPECT_EQ(utf8_of(std::u32string(1, c.character)), bytes)
        << std::hex << static_cast<unsigned long>(c.character);
  }
  EXPECT_EQ(utf8_of(U"a\u00e9\u4e2d\U0001F600"), "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80");
  EXPECT_EQ(utf8_of(U""), "");
}

}  // namespace
