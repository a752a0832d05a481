#ifndef PLATFORM_STANDARD_STREAMS_H_
#define PLATFORM_STANDARD_STREAMS_H_

#include "system_handle.h"

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// The handle of standard input, output or error (0, 1 or 2); no file when
// the program was started without that stream.
SystemHandle standard_stream(int number);

// Makes sure no file the program opens later can take the place of a
// standard stream it was started without, so that a message is never
// written into the printer or the schedule file. On POSIX each closed
// descriptor among 0, 1 and 2 is opened on the null device in the direction
// opposite to the stream's: a read of standard input or a write of
// standard output or error then still fails with "Bad file descriptor".
// On Windows the programs open their files as handles and never as C
// runtime descriptors, so the place of a missing stream is never taken;
// nothing is opened.
void keep_standard_streams_apart();

#endif  // PLATFORM_STANDARD_STREAMS_H_
