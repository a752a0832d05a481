#ifndef AMORTIZE_FD_IO_H_
#define AMORTIZE_FD_IO_H_

#include <sys/types.h>

#include <cstddef>

// Writes all `size` bytes, going on after a signal interrupts a write.
// 0 when everything went out, otherwise the errno of the failure (EIO for a
// write that took nothing).
int write_all(int fd, const char* data, std::size_t size);

// open() that never waits: O_NONBLOCK is set for the open alone, so a FIFO
// with no reader fails at once instead of hanging the program, and is
// cleared again for the writes. -1 with errno set on failure.
int open_without_waiting(const char* path, int flags, mode_t mode);

#endif  // AMORTIZE_FD_IO_H_
