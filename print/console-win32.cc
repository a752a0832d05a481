#include "console.h"

#include <io.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "fd_output.h"
#include "wide_text.h"

namespace {

// A console shows UTF-16 as it is; a pipe or a file gets the bytes unchanged.
bool write_whole(int fd, const std::string& text) {
  const intptr_t os_handle = _get_osfhandle(fd);
  // -2: a standard stream the program was started without.
  if (os_handle == -1 || os_handle == -2) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(os_handle);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = widen(text);
    std::size_t done = 0;
    while (done < wide.size()) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done),
                         &written, nullptr) ||
          written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    if (!WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                   nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

void Console::show(std::string_view text, std::string_view name, std::string_view rest) {
  std::string out = as_text(text);
  out += name;
  out += as_text(rest);
  // After a failure nothing more is tried: the first error is the one to report.
  if (error_ == 0 && !write_whole(1, out)) {
    error_ = static_cast<int>(GetLastError());
  }
}

void Console::explain(std::string_view reason) {
  const std::string line = as_text("print: ") + std::string(reason) + as_text("\n");
  // Nothing is left to tell the user if standard error fails too.
  static_cast<void>(write_whole(2, line));
}
