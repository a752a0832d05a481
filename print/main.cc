// print: copies a file to the printer with a top margin, a form feed and a
// new margin every 60 lines, and each tab as three spaces.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "file_source.h"
#include "page_stream.h"
#include "printer.h"

namespace {

void append_text(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

// The console messages, each '\n' sent as CR LF; a file name goes out as typed.
class Console {
 public:
  void show(std::string_view text, std::string_view name = "", std::string_view rest = "") {
    std::string out;
    append_text(out, text);
    out += name;
    append_text(out, rest);
    if (error_ == 0 && !write_all(STDOUT_FILENO, out)) error_ = errno != 0 ? errno : EIO;
  }
  int error() const { return error_; }

 private:
  int error_ = 0;
};

int run(int argc, char** argv, Console& console) {
  if (argc != 2) {
    console.show("\nUsage: Print filename.ext\n");
    return 1;
  }
  const char* name = argv[1];
  FileSource input;
  if (!input.open(name)) {
    console.show("couldn't open ", name, " for reading.\n");
    return 1;
  }
  const int printer = open_printer(printer_paths(std::getenv("PRN")));
  if (printer < 0) {
    console.show("check printer.\n");
    return 1;
  }
  PrinterSink sink(printer);
  const CopyResult result = copy_to_printer(input, sink);
  // Every byte has been written through; close can still report a failure.
  const bool closed = close(printer) == 0;
  if (result == CopyResult::read_failed) {
    console.show("couldn't read ", name, ".\n");
    return 1;
  }
  if (result == CopyResult::printer_failed || !closed) {
    console.show("check printer.\n");
    return 1;
  }
  console.show("file has been PRINTED!\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A printer pipe whose reader has gone is a printer failure to report.
  signal(SIGPIPE, SIG_IGN);
  Console console;
  const int status = run(argc, argv, console);
  if (console.error() != 0) {
    std::string message;
    append_text(message,
                std::string("print: write error: ") + std::strerror(console.error()) + "\n");
    write_all(STDERR_FILENO, message);
    return 1;
  }
  return status;
}
