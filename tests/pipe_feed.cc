// Hands its standard input to a command through a named pipe, then closes
// the pipe: what a program meets when the file it is given is a pipe whose
// writer ends it. Ends with the command's exit status.
//
//   pipe_feed COMMAND [ARGS...]   runs COMMAND ARGS... PIPE, PIPE being the
//                                 pipe's name (\\.\pipe\...)
//   pipe_feed --cut COMMAND ...   the same, but once the command has taken
//                                 every byte the pipe is disconnected under
//                                 it: its next read fails rather than ends

#include <windows.h>

#include <cstdio>
#include <string>

#include "windows_child.h"

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "pipe_feed: %s (%lu)\n", what, GetLastError());
  return 2;
}

// Waits for an overlapped call on `pipe`, or for `process` to end first.
bool finished(HANDLE pipe, OVERLAPPED& pending, HANDLE process) {
  if (GetLastError() != ERROR_IO_PENDING) return false;
  const HANDLE waits[] = {pending.hEvent, process};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return false;
  DWORD count = 0;
  return GetOverlappedResult(pipe, &pending, &count, FALSE) != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool cut = argc > 1 && std::wstring(argv[1]) == L"--cut";
  const int first = cut ? 2 : 1;
  if (argc <= first) {
    std::fputs("usage: pipe_feed [--cut] COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  std::string bytes;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &count, nullptr) &&
         count > 0) {
    bytes.append(buffer, count);
  }

  const std::wstring name = L"\\\\.\\pipe\\pipe_feed-" + std::to_wstring(GetCurrentProcessId());
  const HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return fail("cannot create the pipe");

  std::wstring command_line;
  for (int i = first; i < argc; ++i) command_line += quoted(argv[i]) + L' ';
  command_line += quoted(name);
  // The command writes to this program's standard output and error.
  PROCESS_INFORMATION process{};
  if (!start_child(command_line, process)) {
    return fail("cannot start the command");
  }

  // A command that never opens the pipe ends without being fed.
  OVERLAPPED pending{};
  pending.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool connected = ConnectNamedPipe(pipe, &pending) != 0 ||
                   GetLastError() == ERROR_PIPE_CONNECTED ||
                   finished(pipe, pending, process.hProcess);
  // In pieces smaller than the pipe holds, so that the reader reads several times.
  for (std::size_t at = 0; connected && at < bytes.size(); at += 1000) {
    ResetEvent(pending.hEvent);
    const std::string piece = bytes.substr(at, 1000);
    connected =
        WriteFile(pipe, piece.data(), static_cast<DWORD>(piece.size()), nullptr, &pending) != 0 ||
        finished(pipe, pending, process.hProcess);
  }
  // Every byte read before the end comes.
  if (connected) FlushFileBuffers(pipe);
  if (connected && cut) DisconnectNamedPipe(pipe);
  CloseHandle(pipe);

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
