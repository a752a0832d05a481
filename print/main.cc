// print: copies a file to the printer with a top margin, a form feed and a
// new margin every 60 lines, and each tab as three spaces.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "characters.h"
#include "documentation.h"
#include "file_source.h"
#include "interrupt_watch.h"
#include "mend.h"
#include "message_text.h"
#include "messages.h"
#include "page_stream.h"
#include "prepare_process.h"
#include "printer_choice.h"
#include "process.h"
#include "program_name.h"

namespace {

// The help and version name the program as it was run (installed under
// another name, it says that name).
constexpr std::string_view help_text =
    " FILE\n"
    "Copies FILE to the printer with a top margin of three empty lines, a form\n"
    "feed and a new margin every 60 lines (counted by carriage returns), and each\n"
    "tab as three spaces. Every other byte goes out unchanged.\n"
    "\n";
constexpr std::string_view help_end =
    "\n"
    "Exit status: 0 when the whole file was printed; 1 when the arguments are\n"
    "wrong, the file cannot be read, or the printer cannot be opened or fails.\n"
    "A file named --help or --version prints as ./--help or ./--version.\n";

int run(std::string_view program, const std::vector<std::string>& arguments, Messages& messages,
        InterruptWatch& interrupts) {
  if (arguments.size() != 1) {
    messages.show("\nUsage: Print filename.ext\n");
    messages.explain(mend_text(Mend::usage, program));
    return 1;
  }
  const std::string& name = arguments[0];
  if (name == "--help") {
    messages.show("Usage: ", program, help_text);
    messages.show(printer_help());
    messages.show(help_end);
    messages.show(documentation_line(program, "print"));
    return 0;
  }
  if (name == "--version") {
    messages.show("", program, " " PROJECT_VERSION "\n");
    return 0;
  }

  FileSource input;
  if (!input.open(name.c_str())) {
    messages.show("couldn't open ", name, " for reading.\n");
    messages.explain(describe(name, input.error()));
    return 1;
  }
  const std::optional<std::string> prn = environment_variable("PRN");
  const std::optional<std::string> lpdest = environment_variable("LPDEST");
  const std::optional<std::string> printer_name = environment_variable("PRINTER");
  const auto text_of = [](const std::optional<std::string>& value) {
    return value ? value->c_str() : nullptr;
  };
  const PrinterChoice choice = choose_printer(text_of(prn), text_of(lpdest), text_of(printer_name));
  const OpenedPrinter opened = open_printer(choice, name);
  if (opened.printer == nullptr) {
    messages.show("check printer.\n");
    for (const PrinterFailure& failure : opened.failures) {
      messages.explain(failure.reason);
      if (failure.mend != Mend::none) messages.explain(mend_text(failure.mend, program));
    }
    return 1;
  }
  Printer& printer = *opened.printer;
  // A job that an interrupt ends is withdrawn, not left waiting in a queue
  // for the spooler to drop it; the watch lets go of it before it goes.
  interrupts.before_ending([&printer] { printer.withdraw(); });
  struct LetGo {
    InterruptWatch& interrupts;
    ~LetGo() { interrupts.before_ending({}); }
  } const let_go{interrupts};
  const auto read_failed = [&] {
    printer.cancel();
    messages.show("couldn't read ", name, ".\n");
    const std::string copy = input.failed_copy();
    if (input.changed()) {
      messages.explain(name +
                       ": the file changed while it was printed: it is read twice, "
                       "once for its characters, and the readings differ");
    } else {
      messages.explain(describe(copy.empty() ? name : copy, input.error()));
    }
    return 1;
  };
  // The printer says what it needs of the file before its first byte.
  if (printer.needs_character_set()) {
    CharacterSetCheck check;
    if (!input.look_ahead(
            [&check](const unsigned char* bytes, std::size_t count) { check.add(bytes, count); })) {
      return read_failed();
    }
    printer.read_as(check.result());
  }
  const CopyResult result = copy_to_printer(input, printer, printer.line_ends());
  if (result == CopyResult::read_failed) return read_failed();
  if (result == CopyResult::printer_failed || !printer.finish()) {
    printer.cancel();
    messages.show("check printer.\n");
    messages.explain(printer.failure());
    return 1;
  }
  // Never said of a job that an interrupt is withdrawing.
  interrupts.before_ending({});
  messages.show("file has been PRINTED!\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A job still open when an interrupt ends the program never gets its
  // end, and so is never printed.
  prepare_process();
  InterruptWatch interrupts;
  Messages messages;
  const std::string program = program_name(argc > 0 ? argv[0] : nullptr, "print");
  const int status = run(program, command_arguments(argc, argv), messages, interrupts);
  if (messages.error() != 0) {
    messages.explain(describe("write error", messages.error()));
    return 1;
  }
  return status;
}
