#include "standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

SystemHandle standard_stream(int number) { return SystemHandle{number}; }

void keep_standard_streams_apart() {
  for (const int number : {standard_input, standard_output, standard_error}) {
    if (fcntl(number, F_GETFD) >= 0 || errno != EBADF) continue;
    // Standard input opened for writing, the outputs for reading.
    const int flags = number == standard_input ? O_WRONLY : O_RDONLY;
    const int opened = ::open("/dev/null", flags | O_NOCTTY);
    // The lowest free descriptor is the closed one. Should the null device
    // be missing, nothing better can be done: the program goes on as it was.
    if (opened >= 0 && opened != number) ::close(opened);
  }
}
