#include "message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What reaches the terminal for a name or reason: a printable one as typed,
// a control character in a form that cannot act on it.
TEST(Shown, ControlCharactersCannotReachTheTerminal) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"letter.txt", "letter.txt"},
      {"caf\xc3\xa9 \xe2\x82\xac.txt", "caf\xc3\xa9 \xe2\x82\xac.txt"},
      {"caf\xe9.txt", "caf\xe9.txt"},  // not UTF-8: as typed
      {"", ""},
      // An escape sequence that would turn the screen red, a title set by
      // an operating system command ended by BEL, and one ended by ST.
      {"\x1b[31mred", "\\033[31mred"},
      {"\x1b]0;owned\x07", "\\033]0;owned\\007"},
      {"\x1b]0;owned\x1b\\", "\\033]0;owned\\033\\"},
      // Line ends inside a name, a tab, NUL, DEL.
      {"two\nlines\r.txt", "two\\012lines\\015.txt"},
      {"a\tb", "a\\011b"},
      {std::string("a\0b", 3), "a\\000b"},
      {"a\x7f", "a\\177"},
      // C1 controls as UTF-8 has them: CSI, and the last, U+009F; U+00A0
      // just past them prints.
      {"\xc2\x9b"
       "2J",
       "\\302\\2332J"},
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\302\\200\\302\\237\xc2\xa0"},
      // A backslash stays, unless an octal digit follows, where it would
      // read as a control character's form.
      {"C:\\print\\letter.txt", "C:\\print\\letter.txt"},
      {"C:\\2026\\033.txt", "C:\\\\2026\\\\033.txt"},
      {"end\\", "end\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.shown;
}

TEST(AsText, EachLineFeedGoesOutAsCarriageReturnAndLineFeed) {
  EXPECT_EQ(as_text("one\ntwo\n"), "one\r\ntwo\r\n");
  EXPECT_EQ(as_text("no end"), "no end");
}

}  // namespace
