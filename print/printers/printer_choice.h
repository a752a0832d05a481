#ifndef PRINT_PRINTER_CHOICE_H_
#define PRINT_PRINTER_CHOICE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mend.h"
#include "printer.h"

// Which printer a job goes to, from the environment. The first rule that
// applies names it; when that printer fails, no other is tried.
struct PrinterChoice {
  enum class Kind {
    device,       // $PRN: a path, opened for writing
    destination,  // $LPDEST, else $PRINTER: a queue of the print spooler
    usual,        // the usual printer devices, then the spooler's default
  };
  Kind kind;
  std::string name;  // the path or the destination; empty for `usual`

  bool operator==(const PrinterChoice&) const = default;
};

// An unset variable is passed as nullptr; an empty one counts as unset.
PrinterChoice choose_printer(const char* prn, const char* lpdest, const char* printer);

struct OpenedPrinter {
  std::unique_ptr<Printer> printer;      // null when no printer could be opened
  std::vector<PrinterFailure> failures;  // one per printer tried that failed
};

// Opens the chosen printer for a job titled `title`.
OpenedPrinter open_printer(const PrinterChoice& choice, std::string_view title);

#endif  // PRINT_PRINTER_CHOICE_H_
