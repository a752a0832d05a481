#ifndef PLATFORM_DOCUMENTATION_H_
#define PLATFORM_DOCUMENTATION_H_

#include <string>
#include <string_view>

// The --help's last line, on where the program's full documentation is:
// its manual page, under the name it was run by, where manual pages are
// installed; else `page`'s HTML file, which comes beside the program.
std::string documentation_line(std::string_view program, std::string_view page);

#endif  // PLATFORM_DOCUMENTATION_H_
