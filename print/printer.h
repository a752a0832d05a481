#ifndef PRINT_PRINTER_H_
#define PRINT_PRINTER_H_

#include <string>
#include <vector>

#include "page_stream.h"

// The paths tried for the printer, in order: $PRN when it is set and not
// empty, otherwise the usual Linux printer devices.
std::vector<std::string> printer_paths(const char* prn);

// Opens the first of `paths` that opens for writing; -1 when none does.
// Nothing is ever created: a path that does not exist is no printer.
int open_printer(const std::vector<std::string>& paths);

// The printer device, unbuffered: each write goes straight to the device.
class PrinterSink : public ByteSink {
 public:
  explicit PrinterSink(int fd) : fd_(fd) {}
  bool write(const unsigned char* bytes, std::size_t count) override;

 private:
  int fd_;
};

#endif  // PRINT_PRINTER_H_
