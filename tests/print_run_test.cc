// Runs the built print with PRN pointing at a capture file, a missing path,
// /dev/full or a pipe, and compares the console text, the printer bytes and
// the exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "page_stream_model.h"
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

TEST_F(PrintRun, FailuresToStartTouchNoPrinter) {
  const struct {
    std::vector<std::string> args;
    std::string printer;
    std::string screen;
    std::string reason;
  } cases[] = {
      {{}, "capture.prn", usage, ""},
      {{"letter.txt", "letter.txt"}, "capture.prn", usage, ""},
      {{"--help", "letter.txt"}, "capture.prn", usage, ""},
      {{"NoSuch.TXT"},
       "capture.prn",
       "couldn't open NoSuch.TXT for reading.\r\n",
       std::string("print: NoSuch.TXT: ") + NO_SUCH_FILE_TEXT + "\r\n"},
      {{"folder"},
       "capture.prn",
       "couldn't open folder for reading.\r\n",
       std::string("print: folder: ") + FOLDER_TEXT + "\r\n"},
      {{"letter.txt"},
       "missing.prn",
       check_printer,
       std::string("print: missing.prn: ") + NO_SUCH_FILE_TEXT + "\r\n"},
      {{"letter.txt"},
       "folder",
       check_printer,
       std::string("print: folder: ") + FOLDER_TEXT + "\r\n"},
  };
  for (const auto& c : cases) {
    const ToolResult result = run(c.args, c.printer);
    EXPECT_EQ(result.status, 1) << c.screen;
    EXPECT_EQ(result.out, c.screen);
    EXPECT_EQ(result.err, c.reason);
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
  // A file of that name prints when named as a path.
  write_file(folder.path() / "--help", "help\r\n");
  EXPECT_EQ(run({"./--help"}).out, printed);
  EXPECT_EQ(read_file(capture()), margin + "help\r\n");
}

TEST_F(PrintRun, PrinterPipeClosedMidJobIsAFailure) {
  const fs::path pipe = folder.path() / "printer.pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  write_file(folder.path() / "long.txt", std::string(1 << 20, 'x'));
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string received;
  std::thread take_some([&] {
    char buffer[100];
    while (received.size() < 100) {
      pollfd ready{reader, POLLIN, 0};
      if (poll(&ready, 1, 20000) <= 0) break;
      const ssize_t count = read(reader, buffer, sizeof buffer);
      if (count > 0) received.append(buffer, static_cast<std::size_t>(count));
    }
    close(reader);
  });
  const ToolResult result = run({"long.txt"}, pipe.string());
  take_some.join();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.out, check_printer);
  EXPECT_EQ(received.substr(0, 10), margin + "xxxx");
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
      if (poll(&ready, 1, 20000) <= 0) break;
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

// The state letter of process `pid` (R running, S waiting, T stopped, ...)
// and the number of the system call it waits in, -1 for none.
char process_state(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end_of_name = stat.rfind(')');
  return end_of_name != std::string::npos && end_of_name + 2 < stat.size() ? stat[end_of_name + 2]
                                                                           : '?';
}
long waiting_call(pid_t pid) {
  std::istringstream syscall(read_file("/proc/" + std::to_string(pid) + "/syscall"));
  long number = -1;
  return syscall >> number ? number : -1;
}

// A printer that takes a few bytes at a time, as a slow device does, and a
// job stopped (Ctrl-Z) and continued while it waits in a write: that write
// returns having taken only part of its block. The rest goes next, from the
// first byte not taken: none is sent twice and none is left out.
TEST_F(PrintRun, PrinterThatTakesPartOfABlockGetsTheRestNext) {
  const fs::path pipe = folder.path() / "printer.pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string content;
  for (int line = 1; content.size() < (256u << 10); ++line) {
    content += "line " + std::to_string(line) + "\t" + std::string(line % 70, '-') + "\r\n";
  }
  write_file(folder.path() / "long.txt", content);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // The smallest pipe there is: a write of a block waits for the reader
  // again and again.
  ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 0);

  ToolRun tool_run;
  tool_run.args = {"long.txt"};
  tool_run.directory = folder.path();
  tool_run.environment = {"PRN=" + pipe.string()};
  StartedTool print(PRINT_PATH, tool_run);
  std::string received;
  int stops_in_write = 0;
  for (int reads = 1;; ++reads) {
    pollfd ready{reader, POLLIN, 0};
    if (poll(&ready, 1, 20000) <= 0) break;
    char bytes[7];
    const ssize_t count = read(reader, bytes, sizeof bytes);
    if (count == 0) break;
    if (count > 0) received.append(bytes, static_cast<std::size_t>(count));
    if (reads % 200 == 0 && waiting_call(print.pid()) == SYS_write) {
      kill(print.pid(), SIGSTOP);
      // Continued only once stopped: a continue that came first would undo the stop.
      eventually([&] { return process_state(print.pid()) == 'T'; }, std::chrono::seconds(20));
      kill(print.pid(), SIGCONT);
      ++stops_in_write;
    }
  }
  close(reader);
  const ToolResult result = print.finish();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, printed);
  EXPECT_EQ(result.err, "");
  EXPECT_GE(stops_in_write, 10);
  const std::string expected = page_stream_model(content);
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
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

// A read that fails part-way: what was read before it is on the printer.
TEST_F(PrintRun, ReadFailurePartWayKeepsWhatWasRead) {
  // A terminal whose other side closes while a read waits fails that read.
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  const std::string terminal = ttyname(slave);
  const std::string start = "read\tbefore\r\n" + std::string(1000, 'x');
  ASSERT_EQ(write(master, start.data(), start.size()), static_cast<ssize_t>(start.size()));
  ToolRun tool_run;
  tool_run.args = {terminal};
  tool_run.directory = folder.path();
  tool_run.environment = {"PRN=capture.prn"};
  StartedTool print(PRINT_PATH, tool_run);
  // Waiting in a read of the terminal: all before it has been read.
  const auto reading_terminal = [&] {
    const std::string process = "/proc/" + std::to_string(print.pid());
    std::istringstream syscall(read_file(process + "/syscall"));
    long number = -1;
    std::string fd;
    if (!(syscall >> number >> fd) || number != SYS_read) return false;
    std::error_code error;
    return fs::read_symlink(process + "/fd/" + std::to_string(std::stoul(fd, nullptr, 16)),
                            error) == terminal;
  };
  const bool waiting = eventually(reading_terminal, std::chrono::seconds(30));
  close(slave);
  close(master);
  const ToolResult result = print.finish();
  ASSERT_TRUE(waiting);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "couldn't read " + terminal + ".\r\n");
  EXPECT_EQ(read_file(capture()), margin + "read   before\r\n" + std::string(1000, 'x'));
}

TEST_F(PrintRun, PipeWithoutReaderIsNoPrinter) {
  const fs::path pipe = folder.path() / "printer.pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const ToolResult result = run({"letter.txt"}, pipe.string());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, check_printer);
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

}  // namespace
