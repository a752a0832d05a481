#ifndef PLATFORM_OPEN_FOR_WRITING_H_
#define PLATFORM_OPEN_FOR_WRITING_H_

#include <string>

#include "system_handle.h"

enum class WriteMode {
  replace,  // the file is created, or emptied when it exists
  append,   // the path must exist already; each write goes to its end, and
            // the file is this handle's alone to write until it is closed:
            // an open that finds it another's waits its turn
};

// An opened file, or the system's code for why there is none.
struct OpenedFile {
  SystemHandle handle;  // no file on failure
  int error = 0;
};

// Opens `path` (UTF-8) for writing without waiting on the open: a FIFO
// with no reader fails at once rather than hanging the program, and the
// writes that follow wait as usual. Others may read the file meanwhile
// (on Windows, not a file appended to while it is locked).
OpenedFile open_for_writing(const std::string& path, WriteMode mode);

#endif  // PLATFORM_OPEN_FOR_WRITING_H_
