#include "standard_streams.h"

#include <io.h>

SystemHandle standard_stream(int number) {
  const std::intptr_t handle = _get_osfhandle(number);
  // -2: a standard stream the program was started without.
  return handle == -2 ? SystemHandle{} : SystemHandle{handle};
}

// Every file the programs open is a handle of its own (see
// open_for_writing and the print file's reader), never a C runtime
// descriptor, so no file can stand in a missing stream's place.
void keep_standard_streams_apart() {}
