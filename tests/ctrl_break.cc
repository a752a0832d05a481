// Runs a command and hands it every interrupt of this program as Ctrl-Break:
// a test outside a console can interrupt a program under wine only with
// SIGINT, which wine delivers as Ctrl-C. Ends with the command's exit status.
//
//   ctrl_break COMMAND [ARGS...]

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "windows_child.h"

namespace {

// The command, for the handler, which runs on a thread of its own.
std::atomic<HANDLE> command{nullptr};

// The console's own routine that runs a process's handlers: started in the
// command with Ctrl-Break's code, as Windows starts it for the key. System
// libraries lie at one address in every process of a session.
BOOL WINAPI pass_on_as_break(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  const HANDLE process = command.load();
  if (routine == nullptr || process == nullptr) return TRUE;
  const HANDLE thread = CreateRemoteThread(process, nullptr, 0, routine,
                                           reinterpret_cast<void*>(CTRL_BREAK_EVENT), 0, nullptr);
  if (thread == nullptr) {
    std::fprintf(stderr, "ctrl_break: cannot reach the command (%lu)\n", GetLastError());
  } else {
    CloseHandle(thread);
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: ctrl_break COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  std::wstring command_line;
  for (int i = 1; i < argc; ++i) command_line += (i > 1 ? L" " : L"") + quoted(argv[i]);
  PROCESS_INFORMATION process{};
  if (!start_child(command_line, process)) {
    std::fprintf(stderr, "ctrl_break: cannot start the command (%lu)\n", GetLastError());
    return 2;
  }
  command.store(process.hProcess);
  SetConsoleCtrlHandler(pass_on_as_break, TRUE);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
