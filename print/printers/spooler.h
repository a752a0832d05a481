#ifndef PRINT_SPOOLER_H_
#define PRINT_SPOOLER_H_

#include <memory>
#include <string>
#include <string_view>

#include "mend.h"
#include "printer.h"

// Whether this build can reach the print spooler.
bool has_spooler();

// Starts one job titled `title` on a printer of the system's spooler: on
// `destination`, or on the user's default one when it is empty, with the
// user's saved options for it and no banner page. With the spooler's client
// library, a queue that renders gets a PDF drawn here, one sheet of its
// default media (or the saved one) for each page of the stream, and a raw
// queue gets the stream byte for byte. On Windows, the pages are drawn
// through the printer's own driver, one sheet per page of the stream.
// On failure, null and `failure` says why, naming the destination, and
// what to do about it where that is the user's to mend.
std::unique_ptr<Printer> start_spooler_job(const std::string& destination, std::string_view title,
                                           PrinterFailure& failure);

#endif  // PRINT_SPOOLER_H_
