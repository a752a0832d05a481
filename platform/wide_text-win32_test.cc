// UTF-8 and UTF-16 at the ends of their ranges: the last code point of
// each UTF-8 length, the last one UTF-16 holds in one unit, and the first,
// a musical symbol and the last of those that take a surrogate pair.

#include "wide_text-win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WideText, EndsOfTheRangesBothWays) {
  const struct {
    const char* name;
    std::string utf8;
    std::wstring utf16;
  } cases[] = {
      {"U+007F", "\x7f", L"\x007f"},
      {"U+0080", "\xc2\x80", L"\x0080"},
      {"U+07FF", "\xdf\xbf", L"\x07ff"},
      {"U+0800", "\xe0\xa0\x80", L"\x0800"},
      {"U+FFFF", "\xef\xbf\xbf", L"\xffff"},
      {"U+10000", "\xf0\x90\x80\x80", L"\xd800\xdc00"},
      {"U+1D11E", "\xf0\x9d\x84\x9e", L"\xd834\xdd1e"},
      {"U+10FFFF", "\xf4\x8f\xbf\xbf", L"\xdbff\xdfff"},
  };
  for (const auto& c : cases) {
    // Between two letters, so that a unit too many or too few shows.
    const std::string utf8 = "a" + c.utf8 + "b";
    const std::wstring utf16 = L"a" + c.utf16 + L"b";
    EXPECT_TRUE(widen(utf8) == utf16) << c.name;
    EXPECT_EQ(narrow(utf16), utf8) << c.name;
  }
  EXPECT_TRUE(widen("").empty());
  EXPECT_TRUE(narrow(L"").empty());
}

}  // namespace
