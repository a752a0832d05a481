// The build without the print spooler: printers are devices only.

#include "spooler.h"

bool has_spooler() { return false; }

std::unique_ptr<Printer> start_spooler_job(const std::string& destination, std::string_view,
                                           PrinterFailure& failure) {
  failure = {destination + ": this print was built without the print spooler", Mend::device};
  return nullptr;
}
