#include "console.h"

#include <windows.h>

#include <string>

#include "fd_output.h"
#include "wide_text.h"

namespace {

// A console shows UTF-16 as it is; a pipe or a file gets the bytes unchanged.
bool write_whole(HANDLE handle, const std::string& text) {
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
  if (error_ == 0 && !write_whole(GetStdHandle(STD_OUTPUT_HANDLE), out)) {
    error_ = static_cast<int>(GetLastError());
  }
}

void Console::explain(std::string_view reason) {
  const std::string line = as_text("print: ") + std::string(reason) + as_text("\n");
  // Nothing is left to tell the user if standard error fails too.
  static_cast<void>(write_whole(GetStdHandle(STD_ERROR_HANDLE), line));
}
