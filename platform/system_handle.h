#ifndef PLATFORM_SYSTEM_HANDLE_H_
#define PLATFORM_SYSTEM_HANDLE_H_

#include <cstdint>

// An open file as the system knows it: a descriptor on POSIX, a HANDLE on
// Windows, in one integer wide enough for either. -1 is no file on both
// (Windows' INVALID_HANDLE_VALUE).
struct SystemHandle {
  std::intptr_t value = -1;

  bool is_open() const { return value != -1; }
  bool operator==(const SystemHandle&) const = default;
};

#endif  // PLATFORM_SYSTEM_HANDLE_H_
