#include "console.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "fd_output.h"

void Console::show(std::string_view text, std::string_view name, std::string_view rest) {
  std::string out = as_text(text);
  out += name;
  out += as_text(rest);
  // After a failure nothing more is tried: the first error is the one to report.
  if (error_ == 0 && !write_all(STDOUT_FILENO, out.data(), out.size())) error_ = errno;
}

void Console::explain(std::string_view reason) {
  const std::string line = as_text("print: ") + std::string(reason) + as_text("\n");
  // Nothing is left to tell the user if standard error fails too.
  static_cast<void>(write_all(STDERR_FILENO, line.data(), line.size()));
}
