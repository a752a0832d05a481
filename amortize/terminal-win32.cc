// The console's input mode through the console API; Ctrl-C and Ctrl-Break
// through a console control handler.

#include "terminal.h"

#include <io.h>
#include <windows.h>

#include <atomic>

namespace {

// The handler runs on a thread of its own and cannot reach an object, so
// the mode it puts back is kept here, written before the console is.
std::atomic<HANDLE> guarded_console{nullptr};
DWORD saved_mode = 0;

// What a shell shows for a program that an interrupt ended (128 + SIGINT),
// as on Linux. Without a handler the status would say nothing of it.
constexpr UINT interrupted_status = 130;

BOOL WINAPI end_on_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (const HANDLE console = guarded_console.load(); console != nullptr) {
    SetConsoleMode(console, saved_mode);
  }
  ExitProcess(interrupted_status);
}

}  // namespace

// Windows reports a closed pipe as a failed write, never as a signal.
void prepare_console() { SetConsoleCtrlHandler(end_on_interrupt, TRUE); }

KeyModeGuard::KeyModeGuard(int fd) {
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return;
  saved_mode = mode;
  guarded_console.store(console);
  // Ctrl-C stays an interrupt rather than a key, and an arrow or function
  // key comes as one key event, not as the bytes of its escape sequence.
  const DWORD off = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
  const DWORD key_mode = (mode & ~off) | ENABLE_PROCESSED_INPUT;
  // Should the switch fail, the key is still read alone: key events do not
  // wait for a line.
  SetConsoleMode(console, key_mode);
}

KeyModeGuard::~KeyModeGuard() {
  if (const HANDLE console = guarded_console.exchange(nullptr); console != nullptr) {
    SetConsoleMode(console, saved_mode);
  }
}
