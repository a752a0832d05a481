/*
 * Gives console tests a pipe filled before anything reads it, so the input must fit the pipe's
 * capacity or the write blocks.
 */
#include "pipe_test.h"

#include <fcntl.h>
#include <unistd.h>

int pipe_holding(const std::string& input) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  const bool written =
      write(ends[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  // Without this the reader would wait for more instead of meeting end of input.
  close(ends[1]);
  if (written) return ends[0];
  close(ends[0]);
  return -1;
}

int discarding_output() { return open("/dev/null", O_WRONLY | O_CLOEXEC); }

void close_descriptor(int fd) { close(fd); }
