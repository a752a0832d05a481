/*
 * Builds each test handle from a plain file descriptor, which close_test_handle later closes.
 */
#include "test_pipes.h"

#include <fcntl.h>
#include <unistd.h>

SystemHandle pipe_holding(const std::string& input) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  // Nothing reads yet, so input beyond the pipe's capacity would block here for good.
  const bool written =
      write(ends[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  close(ends[1]);
  if (written) return {ends[0]};
  close(ends[0]);
  return {};
}

SystemHandle discarding_output() { return {open("/dev/null", O_WRONLY | O_CLOEXEC)}; }

void close_test_handle(SystemHandle handle) { close(static_cast<int>(handle.value)); }
