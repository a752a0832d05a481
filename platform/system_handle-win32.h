#ifndef PLATFORM_SYSTEM_HANDLE_WIN32_H_
#define PLATFORM_SYSTEM_HANDLE_WIN32_H_

#include <windows.h>

#include "system_handle.h"

// The Windows HANDLE a SystemHandle holds, and back.
inline HANDLE handle_of(SystemHandle handle) { return reinterpret_cast<HANDLE>(handle.value); }
inline SystemHandle system_handle(HANDLE handle) {
  return SystemHandle{reinterpret_cast<std::intptr_t>(handle)};
}

#endif  // PLATFORM_SYSTEM_HANDLE_WIN32_H_
