#ifndef AMORTIZE_TERMINAL_H_
#define AMORTIZE_TERMINAL_H_

#include "system_handle.h"

// The console's mode for a key read. For the length of one key read the
// console delivers each key at once, without echo; the mode found is put
// back when the guard ends, and also when an interrupt ends or stops the
// program meanwhile. Keys typed ahead stay queued.
class KeyModeGuard {
 public:
  // `terminal` must be a terminal (a console on Windows).
  explicit KeyModeGuard(SystemHandle terminal);
  ~KeyModeGuard();
  KeyModeGuard(const KeyModeGuard&) = delete;
  KeyModeGuard& operator=(const KeyModeGuard&) = delete;
};

#endif  // AMORTIZE_TERMINAL_H_
