// Loaded into amortize for one test case (LD_PRELOAD): the first time the
// terminal is put back into line mode, a stop signal is raised just before,
// in the window where the key read's guard must hold it until the settings
// are back.

#include <dlfcn.h>
#include <signal.h>
#include <termios.h>

extern "C" int tcsetattr(int fd, int actions, const termios* settings) {
  using Real = int (*)(int, int, const termios*);
  // Looked up at the first call, which the key read makes before any signal.
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
  static bool raised = false;
  if (!raised && settings != nullptr && (settings->c_lflag & ICANON) != 0) {
    raised = true;
    raise(SIGTSTP);
  }
  return real(fd, actions, settings);
}
