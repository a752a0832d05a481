// Runs the built print with PRN pointing at a capture file, a missing path,
// /dev/full or a pipe, and compares the console text, the printer bytes and
// the exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

const std::string margin = "\r\n\r\n\r\n";
const std::string usage = "\r\nUsage: Print filename.ext\r\n";
const std::string printed = "file has been PRINTED!\r\n";
const std::string check_printer = "check printer.\r\n";

class PrintRun : public testing::Test {
 protected:
  void SetUp() override {
    write_file(capture(), "");
    write_file(folder.path() / "letter.txt", "Dear\tall,\r\nhello.\r\n");
    fs::create_directory(folder.path() / "folder");
  }
  ToolResult run(std::vector<std::string> args, const std::string& printer = "capture.prn") {
    ToolRun tool_run;
    tool_run.args = std::move(args);
    tool_run.directory = folder.path();
    tool_run.environment = {"PRN=" + printer};
    return run_tool(PRINT_PATH, tool_run);
  }
  fs::path capture() const { return folder.path() / "capture.prn"; }
  TempDir folder;
};

TEST_F(PrintRun, PrintsTheFileToThePrinter) {
  const ToolResult result = run({"letter.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, printed);
  EXPECT_EQ(read_file(capture()), margin + "Dear   all,\r\nhello.\r\n");
}

TEST_F(PrintRun, EachJobGoesAtTheEndOfACaptureFile) {
  run({"letter.txt"});
  run({"letter.txt"});
  const std::string job = margin + "Dear   all,\r\nhello.\r\n";
  EXPECT_EQ(read_file(capture()), job + job);
}

// A failure the user can mend says how on a second line: the usage names
// the help, a capture file that is not there the shell's way to make one.
TEST_F(PrintRun, FailuresToStartTouchNoPrinter) {
  const bool windows = fs::path(PRINT_PATH).extension() == ".exe";
  const std::string make_capture = windows ? "type nul > FILE" : ": > FILE";
  const struct {
    std::vector<std::string> args;
    std::string printer;
    std::string screen;
    std::string reason;
    std::string mend;  // what the second line of standard error holds, if any
  } cases[] = {
      {{}, "capture.prn", usage, "", "print --help"},
      {{"letter.txt", "letter.txt"}, "capture.prn", usage, "", "print --help"},
      {{"--help", "letter.txt"}, "capture.prn", usage, "", "print --help"},
      {{"NoSuch.TXT"},
       "capture.prn",
       "couldn't open NoSuch.TXT for reading.\r\n",
       std::string("print: NoSuch.TXT: ") + NO_SUCH_FILE_TEXT + "\r\n",
       ""},
      {{"folder"},
       "capture.prn",
       "couldn't open folder for reading.\r\n",
       std::string("print: folder: ") + FOLDER_TEXT + "\r\n",
       ""},
      {{"letter.txt"},
       "missing.prn",
       check_printer,
       std::string("print: missing.prn: ") + NO_SUCH_FILE_TEXT + "\r\n",
       make_capture},
      {{"letter.txt"},
       "folder",
       check_printer,
       std::string("print: folder: ") + FOLDER_TEXT + "\r\n",
       ""},
  };
  for (const auto& c : cases) {
    const ToolResult result = run(c.args, c.printer);
    EXPECT_EQ(result.status, 1) << c.screen;
    EXPECT_EQ(result.out, c.screen);
    ASSERT_TRUE(result.err.starts_with(c.reason)) << result.err;
    const std::string second = result.err.substr(c.reason.size());
    if (c.mend.empty()) {
      EXPECT_EQ(second, "") << c.reason;
    } else {
      EXPECT_TRUE(second.starts_with("print: ") && second.ends_with("\r\n") &&
                  second.find("\r\n") == second.size() - 2 &&
                  second.find(c.mend) != std::string::npos)
          << second;
    }
    EXPECT_EQ(read_file(capture()), "") << c.screen;
  }
  EXPECT_FALSE(fs::exists(folder.path() / "missing.prn"));
}

TEST_F(PrintRun, FullPrinterIsAFailure) {
  const ToolResult result = run({"letter.txt"}, "/dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, check_printer);
  EXPECT_EQ(result.err, std::string("print: /dev/full: ") + DISK_FULL_TEXT + "\r\n");
}

TEST_F(PrintRun, HelpAndVersionTouchNoPrinter) {
  for (const std::string option : {"--help", "--version"}) {
    ToolRun tool_run;
    tool_run.args = {option};
    tool_run.directory = folder.path();
    // No printer at all: nothing could be sent anywhere by mistake.
    tool_run.environment = {"PRN", "LPDEST", "PRINTER",
                            "CUPS_SERVER=" + (folder.path() / "nothing.sock").string()};
    const ToolResult result = run_tool(PRINT_PATH, tool_run);
    EXPECT_EQ(result.status, 0) << option;
    EXPECT_EQ(result.err, "") << option;
    // Every line end is CR LF, as in all the program's output.
    std::string bare = result.out;
    for (std::size_t at; (at = bare.find("\r\n")) != std::string::npos;) bare.erase(at, 2);
    EXPECT_EQ(bare.find_first_of("\r\n"), std::string::npos) << option;
    if (option == "--version") {
      EXPECT_EQ(result.out, "print " PROJECT_VERSION "\r\n");
    } else {
      EXPECT_TRUE(result.out.starts_with("Usage: print FILE\r\n")) << result.out;
    }
  }
  // Run by another name (a package installs it as textprint), both give
  // that name: the file name in the path, without Windows' .exe in any case.
  const fs::path built = PRINT_PATH;
  const fs::path copy =
      folder.path() / (built.extension() == ".exe" ? "textprint.EXE" : "textprint");
  fs::copy_file(built, copy);
  ToolRun renamed;
  renamed.directory = folder.path();
  renamed.environment = {"PRN=capture.prn"};
  renamed.args = {"--version"};
  EXPECT_EQ(run_tool(copy.string(), renamed).out, "textprint " PROJECT_VERSION "\r\n");
  renamed.args = {"--help"};
  const std::string help = run_tool(copy.string(), renamed).out;
  EXPECT_TRUE(help.starts_with("Usage: textprint FILE\r\n")) << help;
  // The manual page under the name it was run by; on Windows the HTML page
  // that comes beside the program, whatever its name.
  EXPECT_TRUE(help.ends_with(built.has_extension()
                                 ? "\r\nFull documentation: print.html, in the program's folder\r\n"
                                 : "\r\nFull documentation: man textprint\r\n"))
      << help;
  EXPECT_EQ(read_file(capture()), "");
  // A file of that name prints when named as a path.
  write_file(folder.path() / "--help", "help\r\n");
  EXPECT_EQ(run({"./--help"}).out, printed);
  EXPECT_EQ(read_file(capture()), margin + "help\r\n");
}

// A printer that is slow to take bytes, as a real one is, is waited for: a
// pipe whose reader starts 2 s late holds far less than the job.
TEST_F(PrintRun, SlowPrinterIsWaitedFor) {
  const fs::path pipe = folder.path() / "printer.pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string content(200 << 10, 'x');
  write_file(folder.path() / "long.txt", content);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string received;
  std::thread take_late([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    char buffer[65536];
    for (;;) {
      // Ready once the program has written, or has closed the pipe.
      pollfd ready{reader, POLLIN, 0};
      if (poll(&ready, 1, scaled_ms(std::chrono::seconds(20))) <= 0) break;
      const ssize_t count = read(reader, buffer, sizeof buffer);
      if (count == 0) break;
      if (count > 0) received.append(buffer, static_cast<std::size_t>(count));
    }
    close(reader);
  });
  const ToolResult result = run({"long.txt"}, pipe.string());
  take_late.join();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, printed);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(received == margin + content) << received.size();
}

// Input that comes slowly, through a pipe, is printed as it comes: what has
// arrived is not held back while the rest is awaited.
TEST_F(PrintRun, InputThatComesSlowlyIsPrintedAsItComes) {
  const fs::path input = folder.path() / "input.pipe";
  ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
  // Held open both ways, so that the program's open does not wait and its
  // reads wait for more after the first line.
  const int feed = open(input.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  const std::string first = "first\tline\r\n";
  ASSERT_EQ(write(feed, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  ToolRun tool_run;
  tool_run.args = {input.string()};
  tool_run.directory = folder.path();
  tool_run.environment = {"PRN=capture.prn"};
  StartedTool print(PRINT_PATH, tool_run);
  const bool first_printed =
      eventually([&] { return read_file(capture()) == margin + "first   line\r\n"; },
                 std::chrono::seconds(30));
  const std::string second = "second\r\n";
  EXPECT_EQ(write(feed, second.data(), second.size()), static_cast<ssize_t>(second.size()));
  close(feed);
  const ToolResult result = print.finish();
  EXPECT_TRUE(first_printed) << read_file(capture()).size();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, printed);
  EXPECT_EQ(read_file(capture()), margin + "first   line\r\nsecond\r\n");
}

TEST_F(PrintRun, FullConsoleIsReported) {
  ToolRun tool_run;
  tool_run.args = {"letter.txt"};
  tool_run.directory = folder.path();
  tool_run.environment = {"PRN=capture.prn"};
  tool_run.output_path = "/dev/full";
  const ToolResult result = run_tool(PRINT_PATH, tool_run);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, std::string("print: write error: ") + DISK_FULL_TEXT + "\r\n");
}

// Whether `program` holds `path` open.
bool holds_open(const StartedTool& program, const fs::path& path) {
  std::error_code error;
  for (const auto& entry :
       fs::directory_iterator("/proc/" + std::to_string(program.pid()) + "/fd", error)) {
    if (fs::read_symlink(entry.path(), error) == path) return true;
  }
  return false;
}

// Two jobs to one capture file at once: the second waits until the first
// is done, and goes after it whole, as a printer takes one job after another.
TEST_F(PrintRun, SecondJobToACaptureFileWaitsForTheFirst) {
  const fs::path input = folder.path() / "input.pipe";
  ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
  const int feed = open(input.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  const std::string first = "first\r\n";
  ASSERT_EQ(write(feed, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  ToolRun first_run;
  first_run.args = {input.string()};
  first_run.directory = folder.path();
  first_run.environment = {"PRN=capture.prn"};
  StartedTool first_job(PRINT_PATH, first_run);
  const bool first_begun =
      eventually([&] { return read_file(capture()) == margin + first; }, std::chrono::seconds(30));

  ToolRun second_run = first_run;
  second_run.args = {"letter.txt"};
  StartedTool second_job(PRINT_PATH, second_run);
  const bool second_waiting =
      eventually([&] { return holds_open(second_job, capture()); }, std::chrono::seconds(30));
  // Time for a second job that did not wait to have written: it would be
  // inside the first. The outcome below does not hang on it.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string rest = "rest\r\n";
  EXPECT_EQ(write(feed, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(feed);
  const ToolResult first_result = first_job.finish();
  const ToolResult second_result = second_job.finish();
  EXPECT_TRUE(first_begun);
  EXPECT_TRUE(second_waiting);
  EXPECT_EQ(first_result.status, 0) << first_result.err;
  EXPECT_EQ(second_result.status, 0) << second_result.err;
  EXPECT_EQ(second_result.out, printed);
  EXPECT_EQ(read_file(capture()),
            margin + "first\r\nrest\r\n" + margin + "Dear   all,\r\nhello.\r\n");
}

}  // namespace
