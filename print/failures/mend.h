#ifndef PRINT_MEND_H_
#define PRINT_MEND_H_

#include <string>
#include <string_view>

// What the user can do about a failure that is theirs to mend, told on the
// line after its reason.
enum class Mend {
  none,
  usage,            // not one file named
  spooler,          // no print spooler answers
  destination,      // the spooler has no such destination, or no default one
  server_name,      // the spooler's host name does not resolve
  capture_file,     // PRN names a path that is not there
  device,           // built without the spooler, and no printer device is there
  windows_printer,  // Windows has no printer of that name
  windows_default,  // Windows has no default printer
  windows_capture_file,
};

// The mend's line for the program run as `program`; empty for Mend::none.
std::string mend_text(Mend mend, std::string_view program);

// Why a printer could not be had, naming it, and what to do about it.
struct PrinterFailure {
  std::string reason;
  Mend mend = Mend::none;

  bool operator==(const PrinterFailure&) const = default;
};

#endif  // PRINT_MEND_H_
