#include "prepare_process.h"

#include <windows.h>

#include "standard_streams.h"

namespace {

// Handlers added later (one that puts a console mode back, say) run first
// and pass the event on to this one.
BOOL WINAPI end_on_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  ExitProcess(interrupted_status);
}

}  // namespace

void prepare_process() {
  keep_standard_streams_apart();
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetConsoleCtrlHandler(end_on_interrupt, TRUE);
}
