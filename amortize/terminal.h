#ifndef AMORTIZE_TERMINAL_H_
#define AMORTIZE_TERMINAL_H_

// All console mode handling lives here. For the length of one key read the
// console delivers each key at once, without echo; the mode found is put
// back when the guard ends, and also when an interrupt ends or stops the
// program meanwhile. Keys typed ahead stay queued.
class KeyModeGuard {
 public:
  // `fd` must be a terminal (a console on Windows).
  explicit KeyModeGuard(int fd);
  ~KeyModeGuard();
  KeyModeGuard(const KeyModeGuard&) = delete;
  KeyModeGuard& operator=(const KeyModeGuard&) = delete;
};

// Readies the process before any output: a closed output pipe is a write
// error to report, not a silent death that leaves the schedule file cut
// short; an interrupt (Ctrl-C) ends the program with the status a shell
// shows for one (130), the console's mode put back first.
void prepare_console();

#endif  // AMORTIZE_TERMINAL_H_
