#ifndef PLATFORM_WRITE_ALL_H_
#define PLATFORM_WRITE_ALL_H_

#include <cstddef>
#include <string_view>

#include "system_handle.h"

// The most that one write call is handed: Windows counts a write in 32 bits.
inline constexpr std::size_t largest_write = std::size_t{1} << 30;

// Writes all `count` bytes to `handle`, going on after partial writes and
// interruptions, and waiting for room where the file is non-blocking. 0 when everything went out, otherwise the system's code
// for the failure (errno, or Windows' error code); a write that takes
// nothing counts as an I/O error.
int write_all(SystemHandle handle, const void* bytes, std::size_t count);

// Text for the user, in UTF-8: on a Windows console as UTF-16, so that the
// console shows it as written whatever its code page; everywhere else (a
// pipe, a file, any POSIX output) the bytes as they are. 0 or the system's
// code for the failure, as write_all.
int write_text(SystemHandle handle, std::string_view text);

// Closes `handle`: 0, or the system's code for a failure the close reported
// (data that could not be written, say).
int close_handle(SystemHandle handle);

#endif  // PLATFORM_WRITE_ALL_H_
