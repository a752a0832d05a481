// The console's input mode through the console API; a console control
// handler puts it back at Ctrl-C and Ctrl-Break, before the process's own
// handler ends the program.

#include "terminal.h"

#include <windows.h>

#include <atomic>

#include "key_read_mode-win32.h"
#include "system_handle-win32.h"

namespace {

// The handler runs on a thread of its own and cannot reach an object, so
// the mode it puts back is kept here, written before the console is.
std::atomic<HANDLE> guarded_console{nullptr};
DWORD saved_mode = 0;

// Added after the process's own handler, so run before it: FALSE passes
// the event on to the handler that ends the program.
BOOL WINAPI restore_on_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (const HANDLE console = guarded_console.load(); console != nullptr) {
    SetConsoleMode(console, saved_mode);
  }
  return FALSE;
}

}  // namespace

KeyModeGuard::KeyModeGuard(SystemHandle terminal) {
  const HANDLE console = handle_of(terminal);
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return;
  saved_mode = mode;
  guarded_console.store(console);
  SetConsoleCtrlHandler(restore_on_interrupt, TRUE);
  // Should the switch fail, the key is still read alone: key events do not
  // wait for a line.
  SetConsoleMode(console, key_read_mode(mode));
}

KeyModeGuard::~KeyModeGuard() {
  if (const HANDLE console = guarded_console.exchange(nullptr); console != nullptr) {
    SetConsoleMode(console, saved_mode);
    SetConsoleCtrlHandler(restore_on_interrupt, FALSE);
  }
}
