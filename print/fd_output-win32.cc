#include "fd_output.h"

#include "wide_text.h"

// Standard output and the printer are written through their handles here:
// write_all has no Windows counterpart.

std::string describe(std::string_view name, int error) {
  return std::string(name) + ": " + windows_reason(static_cast<unsigned long>(error));
}
