// amortize: works out a loan's payment and writes its schedule to the
// console and to amortize.txt.

#include <string>
#include <string_view>

#include "dialogue.h"
#include "documentation.h"
#include "error_reason.h"
#include "output_file.h"
#include "prepare_process.h"
#include "program_name.h"
#include "schedule.h"
#include "standard_console.h"
#include "standard_streams.h"
#include "text_writer.h"
#include "write_all.h"

namespace {

// Between the usage line and the documentation line, which name the
// program as it was run (installed under another name, they say that name).
constexpr char help_body[] =
    "Works out a loan's level monthly payment, or takes the one you give, and\n"
    "shows the loan month by month until it is paid off, pausing after every\n"
    "twelfth month. The questions are answered on standard input: y or n (one\n"
    "key), then the amount, the annual interest rate in percent, and the number\n"
    "of payments or the monthly payment, one line each.\n"
    "The schedule is also saved in amortize.txt in the current folder,\n"
    "replacing any earlier file. Arguments other than these two are ignored.\n"
    "\n"
    "Exit status: 0 when the schedule is shown and saved; 1 when input ends\n"
    "before every question is answered, on a division by zero, when\n"
    "amortize.txt cannot be created or written, or when the output fails.\n"
    "\n";

std::string help_text(std::string_view name) {
  const std::string program(name);
  return "Usage: " + program + " [--help | --version]\n" + help_body +
         documentation_line(program, "amortize");
}

std::string version_text(std::string_view name) {
  return std::string(name) + " " PROJECT_VERSION "\n";
}

// The first --help or --version decides; "--" ends the options.
std::string requested_text(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "--help") return help_text(program_name(argv[0], "amortize"));
    if (argument == "--version") return version_text(program_name(argv[0], "amortize"));
  }
  return {};
}

// Every failure's reason, in one form: "amortize: <what>: <reason>".
void report(std::string_view what, int error) {
  const std::string line = "amortize: " + std::string(what) + ": " + error_reason(error) + "\r\n";
  // Nothing is left to tell the user if standard error fails too.
  static_cast<void>(write_text(standard_stream(standard_error), line));
}

int exit_status(Outcome outcome) { return outcome == Outcome::done ? 0 : 1; }

}  // namespace

int main(int argc, char** argv) {
  prepare_process();

  if (const std::string text = requested_text(argc, argv); !text.empty()) {
    TextWriter output(standard_stream(standard_output));
    output.write(text);
    if (output.flush()) return 0;
    report("write error", output.error());
    return 1;
  }

  StandardConsole console(standard_stream(standard_input), standard_stream(standard_output));
  const RunEnd end = run_amortize(console, create_output_file);
  const bool shown = console.flush();
  if (end.file_error != 0) report(schedule_file_name, end.file_error);
  if (console.input_error() != 0) report("standard input", console.input_error());
  if (!shown) {
    report("write error", console.output_error());
    return 1;
  }
  return console.input_error() != 0 ? 1 : exit_status(end.outcome);
}
