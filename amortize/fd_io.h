#ifndef AMORTIZE_FD_IO_H_
#define AMORTIZE_FD_IO_H_

#include <cstddef>
#include <string>

// Writes all `size` bytes, going on after a signal interrupts a write.
// 0 when everything went out, otherwise the system's code for the failure
// (errno, or Windows' error code; a write that took nothing counts as an
// I/O error).
int write_all(int fd, const char* data, std::size_t size);

// Closes `fd`: 0, or the system's code for a failure the close reported
// (data that could not be written, say).
int close_fd(int fd);

// The system's own text for an error code that write_all or a failed
// open gave, in the language the system speaks to its user.
std::string error_text(int error);

#endif  // AMORTIZE_FD_IO_H_
