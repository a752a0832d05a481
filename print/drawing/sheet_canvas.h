#ifndef PRINT_SHEET_CANVAS_H_
#define PRINT_SHEET_CANVAS_H_

#include <string>

#include "page_layout.h"

// A document the platform draws laid-out sheets on and hands to its spooler:
// each sheet's 80 by 66 grid fills the printable area, one character a cell.
class SheetCanvas : public SheetSink {
 public:
  // Ends the document and hands the whole of it over; false on failure.
  virtual bool finish() = 0;
  // Withdraws a document cut short, so that nothing half-made is printed.
  virtual void cancel() = 0;
  // As `Printer::withdraw`: from an interrupt's thread.
  virtual void withdraw() {}
  // Why the last step failed, naming the printer.
  virtual std::string failure() const = 0;
};

#endif  // PRINT_SHEET_CANVAS_H_
