#ifndef PRINT_WIDE_TEXT_H_
#define PRINT_WIDE_TEXT_H_

#include <string>
#include <string_view>

// Windows speaks UTF-16; the program's own text is UTF-8.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// Windows' own text for one of its error codes, without the line end.
std::string windows_reason(unsigned long error);

#endif  // PRINT_WIDE_TEXT_H_
