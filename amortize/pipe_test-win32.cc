#include "pipe_test.h"

#include <fcntl.h>
#include <io.h>

int pipe_holding(const std::string& input) {
  int ends[2];
  // Large enough for every input of the tests: the write must not wait.
  if (_pipe(ends, 1 << 16, _O_BINARY) != 0) return -1;
  const bool written = _write(ends[1], input.data(), static_cast<unsigned>(input.size())) ==
                       static_cast<int>(input.size());
  _close(ends[1]);
  if (written) return ends[0];
  _close(ends[0]);
  return -1;
}

int discarding_output() { return _open("NUL", _O_WRONLY | _O_BINARY); }

void close_descriptor(int fd) { _close(fd); }
