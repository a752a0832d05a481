#ifndef PRINT_MESSAGE_TEXT_H_
#define PRINT_MESSAGE_TEXT_H_

#include <string>
#include <string_view>

// "NAME: <the error's text>", as print names what failed.
std::string describe(std::string_view name, int error);

// `text` with each line feed sent as carriage return and line feed, as all
// text that print writes goes out.
std::string as_text(std::string_view text);

#endif  // PRINT_MESSAGE_TEXT_H_
