#include "printer_choice.h"

#include "device.h"
#include "spooler.h"

namespace {

bool is_set(const char* variable) { return variable != nullptr && *variable != '\0'; }

}  // namespace

PrinterChoice choose_printer(const char* prn, const char* lpdest, const char* printer) {
  if (is_set(prn)) return {PrinterChoice::Kind::device, prn};
  if (has_spooler()) {
    // The order every spooler client keeps: LPDEST before PRINTER.
    if (is_set(lpdest)) return {PrinterChoice::Kind::destination, lpdest};
    if (is_set(printer)) return {PrinterChoice::Kind::destination, printer};
  }
  return {PrinterChoice::Kind::usual, ""};
}

OpenedPrinter open_printer(const PrinterChoice& choice, std::string_view title) {
  OpenedPrinter opened;
  PrinterFailure failure;
  switch (choice.kind) {
    case PrinterChoice::Kind::device:
      opened.printer = DevicePrinter::open(choice.name, failure);
      break;
    case PrinterChoice::Kind::destination:
      opened.printer = start_spooler_job(choice.name, title, failure);
      break;
    case PrinterChoice::Kind::usual:
      for (const std::string& device : usual_devices()) {
        if (!device_present(device)) continue;
        opened.printer = DevicePrinter::open(device, failure);
        if (opened.printer != nullptr) return opened;
        opened.failures.push_back(failure);
      }
      if (has_spooler()) {
        opened.printer = start_spooler_job("", title, failure);
      } else if (opened.failures.empty()) {
        failure = {"no printer device: " + usual_devices().front() + " and " +
                       usual_devices().back() + " do not exist",
                   Mend::device};
      } else {
        return opened;
      }
      break;
  }
  if (opened.printer == nullptr) opened.failures.push_back(failure);
  return opened;
}
