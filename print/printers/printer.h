#ifndef PRINT_PRINTER_H_
#define PRINT_PRINTER_H_

#include <string>

#include "characters.h"
#include "line_ends.h"
#include "page_stream.h"

// An open printer: a sink for the page stream, and the end of the job.
class Printer : public ByteSink {
 public:
  // How the page stream's line ends reach it: as the file has them for a
  // printer that takes bytes.
  virtual LineEnds line_ends() const { return LineEnds::as_written; }
  // Whether it needs the file's character set, and so the whole file read
  // once, before the stream's first byte: a printer that draws characters.
  virtual bool needs_character_set() const { return false; }
  // The file's character set, once it is known; before the first write.
  virtual void read_as(CharacterSet) {}
  // Hands the whole job over to be printed; false on failure.
  virtual bool finish() = 0;
  // Withdraws a job cut short, where the printer can take it back, so that
  // nothing half-printed comes out.
  virtual void cancel() = 0;
  // Withdraws the job when an interrupt ends the program, from the
  // interrupt's own thread: it touches nothing the job's thread may be
  // using. Nothing where a job ended that way is dropped anyway.
  virtual void withdraw() {}
  // Why the last step failed, naming the printer.
  virtual std::string failure() const = 0;
};

#endif  // PRINT_PRINTER_H_
