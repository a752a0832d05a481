#ifndef TESTS_WINDOWS_CHILD_H_
#define TESTS_WINDOWS_CHILD_H_

// For the test side's own Windows helpers: a command started on this
// program's standard handles, as a shell starts it.

#include <windows.h>

#include <string>

// One word of a command line, kept whole.
inline std::wstring quoted(const std::wstring& word) { return L'"' + word + L'"'; }

// Starts `command_line` with this program's standard input, output and
// error; false when it cannot be started.
inline bool start_child(std::wstring command_line, PROCESS_INFORMATION& process) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  process = PROCESS_INFORMATION{};
  return CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process) != 0;
}

#endif  // TESTS_WINDOWS_CHILD_H_
