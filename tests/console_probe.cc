// Runs a command line in this console and shows, once it has ended, the
// console's input mode before and after it and the command's exit status:
// what a test on the screen can check of a Windows console program.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Ctrl-C reaches every program on the console; it is the command's.
BOOL WINAPI ignore_interrupt(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: console_probe COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  SetConsoleCtrlHandler(ignore_interrupt, TRUE);
  std::wstring command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += L' ';
    command_line += L'"';
    command_line += argv[i];
    command_line += L'"';
  }
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD before = 0;
  if (!GetConsoleMode(input, &before)) {
    std::fputs("console_probe: standard input is no console\n", stderr);
    return 2;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "console_probe: cannot start the command (%lu)\n", GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  DWORD after = 0;
  GetConsoleMode(input, &after);
  std::printf("\nconsole mode before %#lx after %#lx, exit status %lu\n", before, after, status);
  return 0;
}
