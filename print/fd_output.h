#ifndef PRINT_FD_OUTPUT_H_
#define PRINT_FD_OUTPUT_H_

#include <cstddef>
#include <string>
#include <string_view>

// Writes all `count` bytes to `fd`, going on after interruptions and partial
// writes; false, with errno set, when the descriptor fails. POSIX only: on
// Windows the console and the printer write through their handles.
bool write_all(int fd, const void* bytes, std::size_t count);

// "NAME: <the error's text>", as print names what failed.
std::string describe(std::string_view name, int error);

// `text` with each line feed sent as carriage return and line feed, as all
// text that print writes goes out.
std::string as_text(std::string_view text);

#endif  // PRINT_FD_OUTPUT_H_
