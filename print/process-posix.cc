#include "process.h"

#include <cstdlib>

#include "spooler.h"

std::vector<std::string> command_arguments(int argc, char** argv) {
  // With an `argc` of 0 there is no program name to skip, and the range is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing still returns an empty string, distinct from none.
  if (value == nullptr) return std::nullopt;
  return value;
}

std::string_view printer_help() {
  if (has_spooler()) {
    return "The printer: the path in PRN when it is set; else the print spooler's\n"
           "destination LPDEST, else PRINTER; else /dev/usb/lp0 or /dev/lp0; else the\n"
           "spooler's default destination.\n";
  }
  return "The printer: the path in PRN when it is set; else /dev/usb/lp0 or /dev/lp0.\n";
}
