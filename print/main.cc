// print: copies a file to the printer with a top margin, a form feed and a
// new margin every 60 lines, and each tab as three spaces.

#include <signal.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "console.h"
#include "fd_output.h"
#include "file_source.h"
#include "page_stream.h"
#include "printer.h"

namespace {

constexpr std::string_view help_text =
    "Usage: print FILE\n"
    "Copies FILE to the printer with a top margin of three empty lines, a form\n"
    "feed and a new margin every 60 lines (counted by carriage returns), and each\n"
    "tab as three spaces. Every other byte goes out unchanged.\n"
    "\n";
constexpr std::string_view help_printer_with_spooler =
    "The printer: the path in PRN when it is set; else the print spooler's\n"
    "destination LPDEST, else PRINTER; else /dev/usb/lp0 or /dev/lp0; else the\n"
    "spooler's default destination.\n";
constexpr std::string_view help_printer_devices_only =
    "The printer: the path in PRN when it is set; else /dev/usb/lp0 or /dev/lp0.\n";
constexpr std::string_view help_end =
    "\n"
    "Exit status: 0 when the whole file was printed; 1 when the arguments are\n"
    "wrong, the file cannot be read, or the printer cannot be opened or fails.\n"
    "A file named --help or --version prints as ./--help or ./--version.\n"
    "Full documentation: man print\n";

int run(int argc, char** argv, Console& console) {
  if (argc != 2) {
    console.show("\nUsage: Print filename.ext\n");
    return 1;
  }
  const std::string_view name = argv[1];
  if (name == "--help") {
    console.show(help_text);
    console.show(has_spooler() ? help_printer_with_spooler : help_printer_devices_only);
    console.show(help_end);
    return 0;
  }
  if (name == "--version") {
    console.show("print " PROJECT_VERSION "\n");
    return 0;
  }

  FileSource input;
  if (!input.open(argv[1])) {
    console.show("couldn't open ", name, " for reading.\n");
    console.explain(describe(name, input.error()));
    return 1;
  }
  const PrinterChoice choice =
      choose_printer(std::getenv("PRN"), std::getenv("LPDEST"), std::getenv("PRINTER"));
  const OpenedPrinter opened = open_printer(choice, name);
  if (opened.printer == nullptr) {
    console.show("check printer.\n");
    for (const std::string& failure : opened.failures) console.explain(failure);
    return 1;
  }
  Printer& printer = *opened.printer;
  const CopyResult result = copy_to_printer(input, printer);
  if (result == CopyResult::read_failed) {
    printer.cancel();
    console.show("couldn't read ", name, ".\n");
    console.explain(describe(name, input.error()));
    return 1;
  }
  if (result == CopyResult::printer_failed || !printer.finish()) {
    printer.cancel();
    console.show("check printer.\n");
    console.explain(printer.failure());
    return 1;
  }
  console.show("file has been PRINTED!\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A printer pipe whose reader has gone, or a spooler connection that
  // closes, is a printer failure to report.
  signal(SIGPIPE, SIG_IGN);
  Console console;
  const int status = run(argc, argv, console);
  if (console.error() != 0) {
    console.explain(describe("write error", console.error()));
    return 1;
  }
  return status;
}
