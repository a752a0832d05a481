#ifndef PRINT_SPOOLER_H_
#define PRINT_SPOOLER_H_

#include <memory>
#include <string>
#include <string_view>

#include "printer.h"

// Starts one job titled `title` on a queue of the print spooler: on
// `destination`, or on the user's default destination when it is empty.
// Its document is plain text, which a queue with a driver renders at a pitch
// that puts each page of the stream on one sheet of its default media, and a
// raw queue passes on byte for byte; no banner page. On failure, null and
// `failure` says why, naming the destination.
std::unique_ptr<Printer> start_spooler_job(const std::string& destination, std::string_view title,
                                           std::string& failure);

#endif  // PRINT_SPOOLER_H_
