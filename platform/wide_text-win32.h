#ifndef PLATFORM_WIDE_TEXT_WIN32_H_
#define PLATFORM_WIDE_TEXT_WIN32_H_

#include <string>
#include <string_view>

// Windows speaks UTF-16; the programs' own text is UTF-8.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

#endif  // PLATFORM_WIDE_TEXT_WIN32_H_
