// Standard input through the console API on a console, ReadFile on a pipe
// or a file.

#include "standard_console.h"

#include <windows.h>

#include <iterator>

#include "system_handle-win32.h"

namespace {

constexpr unsigned char escape = 0x1b;

bool is_console(SystemHandle handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle_of(handle), &mode) != 0;
}

bool is_modifier(WORD virtual_key) {
  switch (virtual_key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

// `count` UTF-16 units as the console's bytes (the code page its echo and
// output use), at most `size`; the number of bytes.
std::size_t console_bytes(const wchar_t* text, int count, unsigned char* out, std::size_t size) {
  const int written =
      WideCharToMultiByte(GetConsoleCP(), 0, text, count, reinterpret_cast<char*>(out),
                          static_cast<int>(size), nullptr, nullptr);
  return written > 0 ? static_cast<std::size_t>(written) : 0;
}

// The bytes of the next key pressed: its character, or ESC for a key
// without one (an arrow or function key, which sends a sequence starting
// with ESC on a terminal). Esc is told by its virtual key: its character
// is not always 27. 0 once the console cannot be read.
std::size_t read_console_key(HANDLE console, unsigned char* out, std::size_t size) {
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(console, &record, 1, &count)) return 0;
    if (count == 0 || record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (!key.bKeyDown || is_modifier(key.wVirtualKeyCode)) continue;
    if (key.wVirtualKeyCode == VK_ESCAPE || key.uChar.UnicodeChar == 0) {
      out[0] = escape;
      return 1;
    }
    const std::size_t bytes = console_bytes(&key.uChar.UnicodeChar, 1, out, size);
    if (bytes > 0) return bytes;
  }
}

// One line with the console's own echo and editing, its line end included.
// 0 once the console cannot be read.
std::size_t read_console_line(HANDLE console, unsigned char* out, std::size_t size) {
  // Three bytes at most for each unit in any code page the console has.
  wchar_t line[1024];
  static_assert(sizeof line / sizeof line[0] * 3 <= 4096);
  for (;;) {
    DWORD count = 0;
    if (!ReadConsoleW(console, line, static_cast<DWORD>(std::size(line)), &count, nullptr)) {
      // Ctrl-C cuts the read short while its handler ends the program.
      if (GetLastError() == ERROR_OPERATION_ABORTED) continue;
      return 0;
    }
    if (count == 0) continue;
    return console_bytes(line, static_cast<int>(count), out, size);
  }
}

}  // namespace

StandardConsole::StandardConsole(SystemHandle input, SystemHandle output)
    : input_(input), input_is_terminal_(is_console(input)), output_(output) {}

bool StandardConsole::fill(ReadMode mode) {
  if (at_end_) return false;
  std::size_t got = 0;
  if (!input_.is_open()) {
    // As a write to a missing standard stream fails (see write_all).
    input_error_ = ERROR_INVALID_HANDLE;
  } else {
    const HANDLE input = handle_of(input_);
    if (input_is_terminal_) {
      got = mode == ReadMode::key ? read_console_key(input, buffer_, sizeof buffer_)
                                  : read_console_line(input, buffer_, sizeof buffer_);
    } else {
      DWORD count = 0;
      // A pipe whose writer has gone fails with ERROR_BROKEN_PIPE: its end.
      if (ReadFile(input, buffer_, sizeof buffer_, &count, nullptr)) {
        got = count;
      } else if (const DWORD error = GetLastError(); error != ERROR_BROKEN_PIPE) {
        input_error_ = static_cast<int>(error);
      }
    }
  }
  if (got == 0) {
    // The end stays the end: later reads wait for nothing.
    at_end_ = true;
    return false;
  }
  begin_ = 0;
  end_ = got;
  return true;
}

// A console gives an arrow key as one key event, never as a sequence, so
// there only bytes already queued are looked at.
std::optional<unsigned char> StandardConsole::peek_soon(int /*wait_ms*/) {
  if (begin_ == end_) {
    if (at_end_ || input_is_terminal_) return std::nullopt;
    const HANDLE input = handle_of(input_);
    if (GetFileType(input) == FILE_TYPE_PIPE) {
      DWORD available = 0;
      // A failed peek is a pipe that has ended: the read below finds that.
      if (PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) && available == 0) {
        return std::nullopt;
      }
    }
    if (!fill(ReadMode::key)) return std::nullopt;
  }
  return buffer_[begin_];
}
