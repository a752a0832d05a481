#ifndef PRINT_MESSAGE_TEXT_H_
#define PRINT_MESSAGE_TEXT_H_

#include <string>
#include <string_view>

// "NAME: <the error's text>", as print names what failed.
std::string describe(std::string_view name, int error);

// `text` (a name, or a reason that names things) as it may go to a
// terminal: each control character, C0, DEL, and C1 as UTF-8 encodes it,
// as a backslash and the octal digits of each of its bytes ("\033"), so
// that none acts on the terminal, and a line end in a name does not end a
// line. A backslash before an octal digit is doubled, so that no name reads
// as another; any other backslash, and every other byte, is as typed.
std::string shown(std::string_view text);

// `text` with each line feed sent as carriage return and line feed, as all
// text that print writes goes out.
std::string as_text(std::string_view text);

#endif  // PRINT_MESSAGE_TEXT_H_
