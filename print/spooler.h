#ifndef PRINT_SPOOLER_H_
#define PRINT_SPOOLER_H_

#include <memory>
#include <string>
#include <string_view>

#include "printer.h"

// Starts one raw job titled `title` on a queue of the print spooler: on
// `destination`, or on the user's default destination when it is empty.
// The bytes reach the printer untouched, with no filter and no banner.
// On failure, null and `failure` says why, naming the destination.
std::unique_ptr<Printer> start_spooler_job(const std::string& destination, std::string_view title,
                                           std::string& failure);

#endif  // PRINT_SPOOLER_H_
