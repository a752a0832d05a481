#ifndef AMORTIZE_TERMINAL_H_
#define AMORTIZE_TERMINAL_H_

#include <signal.h>
#include <termios.h>

// All terminal mode handling lives here. For the length of one key read the
// terminal delivers each key at once, without echo; the settings found are
// put back when the guard ends, and also when a signal ends or stops the
// program meanwhile. TCSANOW keeps keys typed ahead queued.
class KeyModeGuard {
 public:
  // `fd` must be a terminal.
  explicit KeyModeGuard(int fd);
  ~KeyModeGuard();
  KeyModeGuard(const KeyModeGuard&) = delete;
  KeyModeGuard& operator=(const KeyModeGuard&) = delete;
};

#endif  // AMORTIZE_TERMINAL_H_
