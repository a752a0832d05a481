// amortize: works out a loan's payment and writes its schedule to the
// console and to amortize.txt.

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "dialogue.h"
#include "fd_writer.h"
#include "output_file.h"
#include "standard_console.h"

namespace {

int exit_status(Outcome outcome) { return outcome == Outcome::done ? 0 : 1; }

}  // namespace

int main() {
  // A closed output pipe is a write error to report, not a silent death
  // that leaves the schedule file cut short.
  signal(SIGPIPE, SIG_IGN);

  StandardConsole console(STDIN_FILENO, STDOUT_FILENO);
  const Outcome outcome = run_amortize(console, create_output_file);
  if (!console.flush()) {
    FdWriter error_output(STDERR_FILENO);
    error_output.write(std::string("amortize: write error: ") +
                       std::strerror(console.output_error()) + "\n");
    error_output.flush();
    return 1;
  }
  return exit_status(outcome);
}
