#ifndef PRINT_PRINTER_H_
#define PRINT_PRINTER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "page_stream.h"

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

// The devices tried, in order, when no variable names a printer.
const std::vector<std::string>& usual_devices();

// Whether this build can reach the print spooler.
bool has_spooler();

// An open printer: a sink for the page stream, and the end of the job.
class Printer : public ByteSink {
 public:
  // Hands the whole job over to be printed; false on failure.
  virtual bool finish() = 0;
  // Withdraws a job cut short, where the printer can take it back, so that
  // nothing half-printed comes out.
  virtual void cancel() = 0;
  // Why the last step failed, naming the printer.
  virtual std::string failure() const = 0;
};

struct OpenedPrinter {
  std::unique_ptr<Printer> printer;   // null when no printer could be opened
  std::vector<std::string> failures;  // one line per printer tried that failed
};

// Opens the chosen printer for a job titled `title`.
OpenedPrinter open_printer(const PrinterChoice& choice, std::string_view title);

#endif  // PRINT_PRINTER_H_
