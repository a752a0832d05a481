// Hostile answers, closed and failing streams, unwritable files and folders,
// and files that change under print: each run's console text, files and
// exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "amortize_screen.h"
#include "failing_streams.h"
#include "hostile_fixtures.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

const std::string never = "This payment never pays off the loan." + crlf;
const std::string dialogue_start = opening + "n" + lines(25) + "What is the amount of the loan ? ";
// The questions run together because answers fed through standard input are not echoed, so no line
// end separates them.
const std::string later_questions =
    "What is the annual interest rate ? What is the monthly payment ? ";

// The amount is the hostile answer; the rate is 0 and the payment 100.
TEST_F(Hostile, AmountAnswers) {
  const std::string one_mebibyte_line = "7" + std::string(1 << 20, 'x');
  std::string high_bytes;
  // The counter is an int so that it can reach 0x100 and end the loop; an 8-bit one would wrap at
  // 0xff.
  for (int byte = 0x80; byte <= 0xff; ++byte) high_bytes += static_cast<char>(byte);
  // The amount is held at 3.40E38, about the largest single-precision value. Taking 100 from it
  // changes nothing at that size, so the balance stays and the loan is never paid off. The
  // overflow marks and that remark are expected on the screen only, while the file gets just the
  // header, row and rule.
  const std::string overflowed_row = "  100.00      0.00    100.00     3.40E38   1" + crlf;
  const std::string overflowed = "*Overflow*" + later_questions + "*Overflow*" + header +
                                 "*Overflow*" + overflowed_row + rule + never + done;
  // For answers that yield no amount to repay, the questions still go on and the file is still
  // made, holding the header alone.
  const std::string no_rows = later_questions + header + done;
  const struct {
    const char* name;
    // Answers with NUL bytes need the constructor that takes a length, as the plain one stops at
    // the first NUL. Their literals are split because an escape would otherwise swallow the digits
    // after it: "\012" is a single line feed.
    std::string answer;
    std::string screen;  // after the amount question
    std::string file;
  } cases[] = {
      {"one mebibyte line", one_mebibyte_line,
       later_questions + header + "    7.00      0.00      7.00        0.00   1" + crlf + rule +
           done,
       header + "    7.00      0.00      7.00        0.00   1" + crlf + rule},
      {"leading NUL bytes",
       std::string("\0\0"
                   "12",
                   4),
       no_rows, header},
      {"NUL after the number",
       std::string("12\0"
                   "34",
                   5),
       later_questions + header + "   12.00      0.00     12.00        0.00   1" + crlf + rule +
           done,
       header + "   12.00      0.00     12.00        0.00   1" + crlf + rule},
      {"bytes 0x80 to 0xff", high_bytes + "5", no_rows, header},
      {"control characters",
       "\x01\x02\x1b[2J\x7f"
       "9",
       no_rows, header},
      {"huge exponent", "1e999999", overflowed, header + overflowed_row + rule},
      {"forty digits", "1234567890123456789012345678901234567890", overflowed,
       header + overflowed_row + rule},
      {"tiny negative", "-1e-999999", no_rows, header},
      {"lone minus", "-", no_rows, header},
      {"lone point", ".", no_rows, header},
      // The rest of the line after Ctrl-Z is the rate; the payment line reads 0.
      {"Ctrl-Z inside the line",
       "12\x1a"
       "0",
       later_questions + header + "    0.00      0.00      0.00       12.00   1" + crlf + rule +
           never + done,
       header + "    0.00      0.00      0.00       12.00   1" + crlf + rule},
  };
  for (const auto& c : cases) {
    // Several cases expect the same file, so one left by the case before could hide a run that
    // wrote nothing.
    fs::remove(file());
    // The opening question takes "n" as a single key, so the amount follows it directly, with no
    // line end between them.
    const ToolResult result = amortize("n" + c.answer + "\n0\n100\n");
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.out, dialogue_start + c.screen) << c.name;
    EXPECT_EQ(read_file(file()), c.file) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
  }
}

// On a pipe no terminal turns a carriage return into a line end. Everything after "n" is therefore
// the amount's line, and the rate question meets the end of input, which ends the run before a
// file is made.
TEST_F(Hostile, CarriageReturnsWithoutLineFeedsAreOneLine) {
  const ToolResult result = amortize("n5\r0\r100\r");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, dialogue_start + "What is the annual interest rate ? " + crlf);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Hostile, ClosedStandardStreams) {
  // The old content is a marker: both runs must fail without touching amortize.txt.
  write_file(file(), "earlier schedule");
  ToolRun closed_input;
  closed_input.close_input = true;
  const ToolResult no_input = amortize(closed_input);
  EXPECT_EQ(no_input.status, 1);
  EXPECT_EQ(no_input.out, opening + crlf);
  EXPECT_EQ(read_file(file()), "earlier schedule");

  ToolRun closed_output;
  // These answers are complete and valid, so the closed output alone can be the cause of the
  // failure.
  closed_output.input = "n1000\n12\n500\n";
  closed_output.close_output = true;
  const ToolResult no_output = amortize(closed_output);
  EXPECT_EQ(no_output.status, 1);
  EXPECT_EQ(no_output.err, std::string("amortize: write error: ") + BAD_HANDLE_TEXT + crlf);
  EXPECT_EQ(read_file(file()), "earlier schedule");
}

// The screen is a pipe whose reader leaves at the first pause: the pauses
// stop waiting, and the file is still written whole and closed.
TEST_F(Hostile, ScreenLostMidScheduleStillFinishesTheFile) {
  ToolRun run;
  run.directory = folder.path();
  const ToolResult result =
      run_with_screen_lost_at_first_pause(AMORTIZE_PATH, run, folder.path(), "n3600\n0\n100\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, std::string("amortize: write error: ") + BROKEN_PIPE_TEXT + crlf);
  const std::string schedule = read_file(file());
  EXPECT_TRUE(schedule.starts_with(header));
  EXPECT_TRUE(schedule.ends_with("  100.00      0.00    100.00        0.00   36" + crlf + rule));
  // A row is 28 characters of amounts, 12 of balance, 3 blanks, the month and a two-byte line end:
  // 46 for months 1 to 9 and 47 for months 10 to 36.
  EXPECT_EQ(schedule.size(), header.size() + 9 * (46 + rule.size()) + 27 * (47 + rule.size()));
}

// amortize.txt is a named pipe of one page, and its reader takes nothing
// until the program has filled it and stopped: the program waits for the
// reader, and every byte arrives.
TEST_F(Hostile, ScheduleFileThatIsASlowPipeGetsEveryByte) {
  ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
  // Opening without blocking returns at once although there is no writer yet, and having a reader
  // in place lets the program open the pipe for writing without a wait.
  const int reader = open(file().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // The pipe has to be smaller than the schedule, or the program could write it all without ever
  // waiting.
  ASSERT_GT(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  std::string received;
  std::thread slow_reader([&] {
    int last = -1;
    eventually(
        [&] {
          int unread = 0;
          ioctl(reader, FIONREAD, &unread);
          // The program counts as stalled when two looks, 100 ms apart, find the same unread
          // count. Zero is left out because it means that writing has not begun: counts of 0, 4096
          // and 4096 stall at the third look.
          const bool stalled = unread > 0 && unread == last;
          last = unread;
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          return stalled;
        },
        std::chrono::seconds(20));
    char buffer[512];
    for (;;) {
      pollfd ready{reader, POLLIN, 0};
      // Once the writer has closed, poll still reports the pipe and read returns 0, which ends the
      // loop. The time limit keeps the join below from hanging if the program stops writing but
      // stays open.
      if (poll(&ready, 1, scaled_ms(std::chrono::seconds(20))) <= 0) break;
      const ssize_t count = read(reader, buffer, sizeof buffer);
      if (count <= 0) break;
      received.append(buffer, static_cast<std::size_t>(count));
    }
    close(reader);
  });
  // 3600 at 0 % paying 100: 36 months, about 4.7 kB, three pauses.
  const ToolResult result = amortize("n3600\n0\n100\n\n\n\n");
  slow_reader.join();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  std::string schedule = header;
  for (int month = 1; month <= 36; ++month) {
    // The balance is built as text: month 1 gives "35" and "00.00", so 3500.00 with 5 blanks
    // before it to fill 12 columns, and month 36 gives "0" and ".00".
    const std::string balance = std::to_string(36 - month) + (month == 36 ? ".00" : "00.00");
    schedule += "  100.00      0.00    100.00" + std::string(12 - balance.size(), ' ') + balance +
                "   " + std::to_string(month) + crlf + rule;
  }
  EXPECT_EQ(received, schedule);
}

// The input has no end and every write to /dev/full fails, so the run can finish only if print
// gives up on the failed write instead of reading on.
TEST_F(HostilePrint, EndlessInputToAFullPrinterStopsAtOnce) {
  const ToolResult result = print("/dev/zero", "/dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "check printer." + crlf);
}

TEST_F(HostilePrint, FifoInputIsReadToItsEnd) {
  ASSERT_EQ(mkfifo(path("in.fifo").c_str(), 0600), 0);
  write_file(path("out.prn"), "");
  // Opening a named pipe for writing blocks until a reader opens it, so the writer needs a thread
  // of its own while print runs.
  std::thread writer([&] { write_file(path("in.fifo"), "a\tb\r\n"); });
  const ToolResult result = print("in.fifo", "out.prn");
  writer.join();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "file has been PRINTED!" + crlf);
  // Three blank lines come first, and the tab after "a" comes out as three blanks.
  EXPECT_EQ(read_file(path("out.prn")), "\r\n\r\n\r\na   b\r\n");
}

// The printer is a pipe; part-way through, the file is deleted or cut short.
TEST_F(HostilePrint, FileChangedWhileItIsRead) {
  for (const bool truncate : {false, true}) {
    // At 2 MiB the file is far larger than a pipe holds, so print is still busy when the reader
    // has taken 512 KiB and makes the change.
    const std::string content(2 << 20, 'x');
    write_file(path("long.txt"), content);
    const fs::path pipe = path("printer.pipe");
    // The second round needs this, as mkfifo fails on a name that exists.
    fs::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string received;
    std::thread take_all([&] {
      char buffer[65536];
      bool changed = false;
      for (;;) {
        pollfd ready{reader, POLLIN, 0};
        if (poll(&ready, 1, scaled_ms(std::chrono::seconds(20))) <= 0) break;
        const ssize_t count = read(reader, buffer, sizeof buffer);
        // Only 0 means that print has closed the pipe; a negative count is a failed read, and the
        // loop polls again.
        if (count == 0) break;
        if (count > 0) received.append(buffer, static_cast<std::size_t>(count));
        if (!changed && received.size() > (512 << 10)) {
          changed = true;
          if (truncate) {
            fs::resize_file(path("long.txt"), 0);
          } else {
            // This takes away the name only; the content stays for as long as print holds the file
            // open.
            fs::remove(path("long.txt"));
          }
        }
      }
      close(reader);
    });
    const ToolResult result = print("long.txt", pipe.string());
    take_all.join();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "file has been PRINTED!" + crlf);
    ASSERT_GE(received.size(), 6u);
    EXPECT_EQ(received.substr(0, 6), "\r\n\r\n\r\n");
    // After the three line ends only the file's own bytes may follow, so a cut file must not be
    // filled up with zeros or anything else.
    EXPECT_EQ(received.find_first_not_of('x', 6), std::string::npos);
    // A deleted file is still read whole; a cut one ends where it was cut.
    if (truncate) {
      EXPECT_LT(received.size(), 6 + content.size());
    } else {
      EXPECT_EQ(received.size(), 6 + content.size());
    }
  }
}

}  // namespace
