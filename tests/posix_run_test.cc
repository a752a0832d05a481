// The end-to-end cases that need POSIX itself, so the Linux programs alone:
// file permissions and a second user, named pipes as printers, and
// standard streams closed at the start (a program that wine starts without
// them finds wine's own descriptors in their places), a printer's write cut
// short by a stop signal, and a terminal as the file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "amortize_screen.h"
#include "failing_streams.h"
#include "hostile_fixtures.h"
#include "page_stream_model.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

const std::string dialogue_start = opening + "n" + lines(25) + "What is the amount of the loan ? ";
const std::string later_questions =
    "What is the annual interest rate ? What is the monthly payment ? ";
const std::string margin = "\r\n\r\n\r\n";
const std::string printed = "file has been PRINTED!\r\n";
const std::string check_printer = "check printer.\r\n";

TEST_F(Hostile, FilesThatCannotBeWritten) {
  const std::string screen_start = dialogue_start + later_questions;
  const std::string schedule = header + "  500.00     10.00    490.00      510.00   1" + crlf +
                               rule + "  500.00      5.10    494.90       15.10   2" + crlf + rule +
                               "   15.25       .15     15.10        0.00   3" + crlf + rule;
  // A folder the program may enter but not write, and a read-only file in it:
  // unwritable for its owner too, so that the case holds for whoever runs it
  // (root runs the program as another user, since root writes anywhere).
  const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms enterable =
      fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  write_file(file(), "read-only schedule");
  fs::permissions(file(), readable);
  fs::permissions(folder.path(), readable | enterable);
  ToolRun run;
  run.input = "n1000\n12\n500\n";
  run.unprivileged = true;
  const ToolResult read_only = amortize(run);
  EXPECT_EQ(read_only.status, 1);
  EXPECT_EQ(read_only.out, screen_start + "cant open amortize.txt" + crlf + schedule);
  EXPECT_EQ(read_only.err, "amortize: amortize.txt: Permission denied" + crlf);
  EXPECT_EQ(read_file(file()), "read-only schedule");

  fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::add);
  fs::remove(file());
  fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::remove);
  const ToolResult unwritable_folder = amortize(run);
  EXPECT_EQ(unwritable_folder.status, 1);
  EXPECT_EQ(unwritable_folder.out, screen_start + "cant open amortize.txt" + crlf + schedule);
  EXPECT_EQ(unwritable_folder.err, "amortize: amortize.txt: Permission denied" + crlf);
  EXPECT_FALSE(fs::exists(file()));
}

// Standard input that cannot be read: a folder, and a terminal that hangs
// up while the program waits for the rate. The input ends there, and the
// reason is told as for every other failure; no file is touched.
TEST_F(Hostile, StandardInputThatCannotBeReadIsReported) {
  write_file(file(), "earlier schedule");
  ToolRun from_folder;
  from_folder.input_path = folder.path().string();
  const ToolResult folder_input = amortize(from_folder);
  EXPECT_EQ(folder_input.status, 1);
  EXPECT_EQ(folder_input.out, opening + crlf);
  EXPECT_EQ(folder_input.err, std::string("amortize: standard input: ") + FOLDER_TEXT + crlf);

  const FailingTerminalRun hung_up =
      run_on_failing_terminal(AMORTIZE_PATH, "n1000\n", [&](const std::string& terminal) {
        ToolRun run;
        run.input_path = terminal;
        run.directory = folder.path();
        return run;
      });
  ASSERT_TRUE(hung_up.reached_read);
  EXPECT_EQ(hung_up.result.status, 1);
  EXPECT_EQ(hung_up.result.out, dialogue_start + "What is the annual interest rate ? " + crlf);
  EXPECT_EQ(hung_up.result.err, "amortize: standard input: Input/output error" + crlf);
  EXPECT_EQ(read_file(file()), "earlier schedule");
}

// Whether process `pid` waits in poll(), as a program does for a stream
// that is not ready.
bool polling(pid_t pid) {
  std::istringstream syscall(read_file("/proc/" + std::to_string(pid) + "/syscall"));
  long number = -1;
  return syscall >> number && (number == SYS_poll || number == SYS_ppoll);
}

// Standard input and output handed over non-blocking, as some callers do:
// the answers come only once the program waits for them, and the screen's
// reader takes nothing until the program, its answers all taken, waits for
// room in the screen's pipe of one page. Every read and write waits as on a
// blocking stream.
TEST_F(Hostile, NonBlockingStreamsAreWaitedFor) {
  const fs::path keyboard = folder.path() / "keyboard.fifo";
  const fs::path screen = folder.path() / "screen.fifo";
  ASSERT_EQ(mkfifo(keyboard.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(screen.c_str(), 0600), 0);
  // Held open for writing, so that the program's reads find no end.
  const int keys = open(keyboard.c_str(), O_RDWR | O_CLOEXEC);
  const int shown = open(screen.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(keys, 0);
  ASSERT_GE(shown, 0);
  ASSERT_GT(fcntl(shown, F_SETPIPE_SZ, 4096), 0);
  ToolRun run;
  run.directory = folder.path();
  run.input_path = keyboard.string();
  run.output_path = screen.string();
  run.nonblocking = true;
  StartedTool program(AMORTIZE_PATH, run);
  const bool waited_for_key = eventually([&] { return polling(program.pid()); }, seconds(20));
  const std::string answers = "n3600\n0\n100\n\n\n\n";
  EXPECT_EQ(write(keys, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  const bool waited_for_room = eventually(
      [&] {
        int unread_keys = -1;
        int unread_screen = 0;
        return ioctl(keys, FIONREAD, &unread_keys) == 0 && unread_keys == 0 &&
               ioctl(shown, FIONREAD, &unread_screen) == 0 && unread_screen > 0 &&
               polling(program.pid());
      },
      seconds(20));
  std::string received;
  for (;;) {
    pollfd ready{shown, POLLIN, 0};
    if (poll(&ready, 1, scaled_ms(seconds(20))) <= 0) break;
    char buffer[4096];
    const ssize_t count = read(shown, buffer, sizeof buffer);
    if (count <= 0) break;
    received.append(buffer, static_cast<std::size_t>(count));
  }
  close(keys);
  close(shown);
  const ToolResult result = program.finish();
  EXPECT_TRUE(waited_for_key);
  EXPECT_TRUE(waited_for_room);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  std::string rows;
  for (int month = 1; month <= 36; ++month) {
    const std::string balance = std::to_string(36 - month) + (month == 36 ? ".00" : "00.00");
    rows += "  100.00      0.00    100.00" + std::string(12 - balance.size(), ' ') + balance +
            "   " + std::to_string(month) + crlf + rule;
    if (month % 12 == 0) rows += "press return \r";
  }
  EXPECT_EQ(received, dialogue_start + later_questions + header + rows + done);
}

// An answer line of 8 MiB, its number after 4 MiB of zeros: the number is
// read, and the line is not kept, so the run's peak memory is that of a
// short answer's (figures from getrusage, memcheck's own included).
TEST_F(Hostile, LongAnswerLineIsNotKept) {
  const std::string seven_row = "    7.00      0.00      7.00        0.00   1" + crlf + rule;
  const std::string expected = dialogue_start + later_questions + header + seven_row + done;
  const ToolResult short_line = amortize("n7\n0\n100\n");
  // Written a block at a time: the peak a program's run reports includes
  // the test's own memory at the fork, which must not hold the line either.
  const fs::path input = folder.path() / "long-answer.txt";
  {
    std::ofstream answers(input, std::ios::binary);
    answers << 'n';
    const std::string zeros(1 << 16, '0');
    for (int block = 0; block < 64; ++block) answers << zeros;
    answers << '7';
    const std::string rest(1 << 16, 'x');
    for (int block = 0; block < 64; ++block) answers << rest;
    answers << "\n0\n100\n";
  }
  ToolRun long_run;
  long_run.input_path = input.string();
  const ToolResult long_line = amortize(long_run);
  fs::remove(input);
  EXPECT_EQ(short_line.out, expected);
  EXPECT_EQ(long_line.status, 0);
  EXPECT_EQ(long_line.out, expected);
  EXPECT_EQ(read_file(file()), header + seven_row);
  // Kept whole, the line alone would add 8192 kB.
  EXPECT_LT(long_line.peak_memory_kb - short_line.peak_memory_kb, 2048)
      << short_line.peak_memory_kb << " kB for a short line, " << long_line.peak_memory_kb
      << " kB for the long one";
}

// Started without standard error, the schedule file must not take its
// place: the screen's failure at the end would be written into the file.
// The screen is a pipe whose reader leaves at the first pause.
TEST_F(Hostile, ScheduleFileIsNeverStandardError) {
  // valgrind started without standard error takes the screen for its own
  // report, and a screen that is gone then ends valgrind itself.
  if (const char* wrapper = std::getenv("TOOL_WRAPPER");
      wrapper != nullptr && std::string_view(wrapper).find("valgrind") != std::string_view::npos) {
    GTEST_SKIP() << "valgrind needs standard error for its report";
  }
  ToolRun run;
  run.directory = folder.path();
  run.close_error = true;
  const ToolResult result =
      run_with_screen_lost_at_first_pause(AMORTIZE_PATH, run, folder.path(), "n3600\n0\n100\n");
  EXPECT_EQ(result.status, 1);
  const std::string schedule = read_file(file());
  EXPECT_TRUE(schedule.starts_with(header));
  EXPECT_TRUE(schedule.ends_with("  100.00      0.00    100.00        0.00   36" + crlf + rule));
  EXPECT_EQ(schedule.find("amortize:"), std::string::npos);
}

// With standard input closed too, the file and the printer must not take
// the closed streams' places: console text would go to the printer.
TEST_F(HostilePrint, ClosedStandardOutputIsReported) {
  write_file(path("letter.txt"), "hello\r\n");
  for (const bool close_input : {false, true}) {
    write_file(path("out.prn"), "");
    const ToolResult result = print("letter.txt", "out.prn", true, close_input);
    EXPECT_EQ(result.status, 1) << close_input;
    EXPECT_EQ(result.err, std::string("print: write error: ") + BAD_HANDLE_TEXT + crlf)
        << close_input;
    EXPECT_EQ(read_file(path("out.prn")), "\r\n\r\n\r\nhello\r\n") << close_input;
  }
}

// Started without standard input and output, a printer that fails is still
// never taken for the screen: "check printer." does not go into it, and the
// reason given is the printer's, then the screen's own.
TEST_F(HostilePrint, FailingPrinterIsNeverTheScreen) {
  write_file(path("letter.txt"), "hello\r\n");
  const ToolResult result = print("letter.txt", "/dev/full", true, true);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, std::string("print: /dev/full: ") + DISK_FULL_TEXT + crlf +
                            "print: write error: " + BAD_HANDLE_TEXT + crlf);
}

class PrintRun : public testing::Test {
 protected:
  void SetUp() override { write_file(folder.path() / "letter.txt", "Dear\tall,\r\nhello.\r\n"); }
  ToolResult run(std::vector<std::string> args, const std::string& printer) {
    ToolRun tool_run;
    tool_run.args = std::move(args);
    tool_run.directory = folder.path();
    tool_run.environment = {"PRN=" + printer};
    return run_tool(PRINT_PATH, tool_run);
  }
  TempDir folder;
};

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
      if (poll(&ready, 1, scaled_ms(std::chrono::seconds(20))) <= 0) break;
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

TEST_F(PrintRun, PipeWithoutReaderIsNoPrinter) {
  const fs::path pipe = folder.path() / "printer.pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const ToolResult result = run({"letter.txt"}, pipe.string());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, check_printer);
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
    if (poll(&ready, 1, scaled_ms(std::chrono::seconds(20))) <= 0) break;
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

// A read that fails part-way: what was read before it is on the printer.
TEST_F(PrintRun, ReadFailurePartWayKeepsWhatWasRead) {
  const fs::path capture = folder.path() / "capture.prn";
  write_file(capture, "");
  const FailingTerminalRun run = run_on_failing_terminal(
      PRINT_PATH, "read\tbefore\r\n" + std::string(1000, 'x'), [&](const std::string& terminal) {
        ToolRun tool_run;
        tool_run.args = {terminal};
        tool_run.directory = folder.path();
        tool_run.environment = {"PRN=capture.prn"};
        return tool_run;
      });
  ASSERT_TRUE(run.reached_read);
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.out, "couldn't read " + run.terminal + ".\r\n");
  EXPECT_EQ(read_file(capture), margin + "read   before\r\n" + std::string(1000, 'x'));
}

}  // namespace
