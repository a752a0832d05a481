// Runs the built amortize in a fresh folder with piped input and compares
// the screen bytes, amortize.txt and the exit status.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "amortize_screen.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

// The questions follow one another with nothing between them because a line answered from a pipe
// is not echoed, while a single key such as the opening n is.
const std::string given_payment_questions =
    "What is the amount of the loan ? What is the annual interest rate ? "
    "What is the monthly payment ? ";
// No line end follows the n, since the opening question takes one key. At 1 % a month the balance
// goes from 1000 to 510 to 15.10 and is paid off in the third month, so the schedule is too short
// for a pause and the input holds no Enter for one.
const std::string worked_example_input = "n1000\n12\n500\n";

std::string worked_example_file() {
  return read_file(fs::path(FIXTURES_DIR) / "amortize-1000-12-500.txt");
}

// gtest builds a new fixture for each test, so a test starts with an empty folder. Runs within one
// test share it, and a file left by one run is still there for the next.
class AmortizeRun : public testing::Test {
 protected:
  // The program starts in the test's folder, because it writes amortize.txt to its working
  // directory. Tests pass /dev/full as `output_path` to make writes to standard output fail.
  ToolResult run(const std::string& input, const std::string& output_path = "",
                 const std::vector<std::string>& args = {}) {
    ToolRun tool_run;
    tool_run.args = args;
    tool_run.input = input;
    tool_run.directory = folder.path();
    tool_run.output_path = output_path;
    return run_tool(AMORTIZE_PATH, tool_run);
  }
  fs::path file() const { return folder.path() / "amortize.txt"; }
  TempDir folder;
};

// The screen shows the same bytes as the file between the questions and the closing message, so
// one fixture checks both.
TEST_F(AmortizeRun, WorkedExampleScreenAndFileByteForByte) {
  const ToolResult result = run(worked_example_input);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(file()), worked_example_file());
  EXPECT_EQ(result.out,
            opening + "n" + lines(25) + given_payment_questions + worked_example_file() + done);
  EXPECT_EQ(result.err, "");
}

// Both answer on standard output and end: no question, no file touched.
TEST_F(AmortizeRun, HelpAndVersion) {
  write_file(file(), "earlier schedule");
  const std::regex help(
      "Usage: amortize \\[--help \\| --version\\]\r\n"
      "([^\r\n]+\r\n|\r\n)+Full documentation: " +
      std::string(fs::path(AMORTIZE_PATH).extension() == ".exe"
                      ? "amortize\\.html, in the program's folder"
                      : "man amortize") +
      "\r\n");
  const std::regex version("amortize [0-9]+\\.[0-9]+\\.[0-9]+\r\n");
  const struct {
    std::vector<std::string> args;
    const std::regex& out;
  } cases[] = {
      {{"--help"}, help},
      {{"--version"}, version},
      {{"x", "--version", "--help"}, version},
      {{"--help", "--version"}, help},
  };
  for (const auto& c : cases) {
    const ToolResult result = run(worked_example_input, "", c.args);
    EXPECT_EQ(result.status, 0) << c.args[0];
    EXPECT_TRUE(std::regex_match(result.out, c.out)) << result.out;
    EXPECT_EQ(result.err, "") << c.args[0];
    EXPECT_EQ(read_file(file()), "earlier schedule") << c.args[0];
  }
  EXPECT_NE(run("", "", {"--help"}).out.find("amortize.txt"), std::string::npos);
  EXPECT_EQ(run("", "/dev/full", {"--version"}).status, 1);
}

// Installed under another name (as a package may), the texts give that name:
// the file name in the path it was run by, without Windows' .exe in any case.
TEST_F(AmortizeRun, HelpAndVersionNameTheProgramAsRun) {
  const fs::path built = AMORTIZE_PATH;
  const fs::path copy =
      folder.path() / (built.extension() == ".exe" ? "loan-calc.EXE" : "loan-calc");
  fs::copy_file(built, copy);
  ToolRun tool_run;
  tool_run.directory = folder.path();
  tool_run.args = {"--version"};
  EXPECT_EQ(run_tool(copy.string(), tool_run).out, "loan-calc " PROJECT_VERSION "\r\n");
  tool_run.args = {"--help"};
  const std::string help = run_tool(copy.string(), tool_run).out;
  EXPECT_TRUE(help.starts_with("Usage: loan-calc [--help | --version]\r\n")) << help;
  EXPECT_TRUE(
      help.ends_with(built.extension() == ".exe"
                         ? "\r\nFull documentation: amortize.html, in the program's folder\r\n"
                         : "\r\nFull documentation: man loan-calc\r\n"))
      << help;
}

// Any other argument is ignored, also --help after "--".
TEST_F(AmortizeRun, OtherArgumentsAreIgnored) {
  for (const auto& args : {std::vector<std::string>{"--", "--help"},
                           std::vector<std::string>{"-h", "--helpx", "letter.txt"}}) {
    const ToolResult result = run(worked_example_input, "", args);
    EXPECT_EQ(result.status, 0) << args[0];
    EXPECT_EQ(result.out,
              opening + "n" + lines(25) + given_payment_questions + worked_example_file() + done);
    EXPECT_EQ(read_file(file()), worked_example_file());
  }
}

TEST_F(AmortizeRun, SecondRunReplacesTheFile) {
  // The old content is far longer than the new schedule, so x's would remain at the end if the
  // file were overwritten without being cut first.
  write_file(file(), std::string(5000, 'x'));
  EXPECT_EQ(run(worked_example_input).status, 0);
  EXPECT_EQ(read_file(file()), worked_example_file());
}

TEST_F(AmortizeRun, DivisionByZeroFailsAndLeavesTheFileUntouched) {
  write_file(file(), "earlier schedule");
  // With y the payment is worked out from the number of payments, and at a rate of 0 that
  // calculation divides by zero. It happens before the file is opened, so the old schedule
  // survives.
  const ToolResult result = run("y1000\n0\n12\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, opening + "y" + lines(25) +
                            "What is the amount of the loan ? What is the annual interest rate ? "
                            "How many payments ? *Divide by Zero*" +
                            crlf);
  EXPECT_EQ(read_file(file()), "earlier schedule");
}

TEST_F(AmortizeRun, EndOfInputWhileAskingEndsAtOnce) {
  write_file(file(), "earlier schedule");
  const struct {
    const char* input;
    std::string screen_end;
  } cases[] = {
      {"", "Y or N ? "},
      {"q", "Y or N ? "},
      {"n", lines(25) + "What is the amount of the loan ? "},
      {"n1000\n", "What is the annual interest rate ? "},
      {"n1000\n12\n", "What is the monthly payment ? "},
      {"y1000\n12\n", "How many payments ? "},
  };
  for (const auto& c : cases) {
    const ToolResult result = run(c.input);
    EXPECT_EQ(result.status, 1) << c.input;
    // The shell's prompt goes on a line of its own.
    EXPECT_TRUE(result.out.ends_with(c.screen_end + crlf))
        << c.input << "\nout: " << result.out << "\nerr: " << result.err;
    EXPECT_EQ(read_file(file()), "earlier schedule") << c.input;
  }
}

TEST_F(AmortizeRun, EndOfInputAtPausesLetsTheScheduleFinish) {
  // The 100 has no line end and still counts as an answer. 2400 at no interest takes 24 payments
  // of 100, so pauses come after months 12 and 24, the second one after the last row. With no key
  // to echo, the next text follows the prompt directly.
  const ToolResult result = run("n2400\n0\n100");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.out.ends_with("  24" + crlf + rule + "press return " + done));
  EXPECT_NE(result.out.find("  12" + crlf + rule + "press return " + "  100.00"),
            std::string::npos);
}

// An arrow or function key is one key: one echo, one re-ask, one pause.
// Delete (ESC [ 3 ~) ends in a '~', as do Insert, Page Up and F5 to F12.
TEST_F(AmortizeRun, ControlKeysEchoInCaretNotation) {
  // The first four keys are Up, Delete as the single byte 7F, F1 and the longer Delete sequence.
  // If part of a sequence were left unread, it would count as further keys and add questions. The
  // last sequence answers the one pause of a 13-month schedule, after month 12.
  const ToolResult result = run("\x1b[A\x7f\x1bOP\x1b[3~n1300\n0\n100\n\x1b[1;5C");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.out.starts_with(opening + "^[" + lines(25) + opening + "^?" + lines(25) +
                                     opening + "^[" + lines(25) + opening + "^[" + lines(25) +
                                     opening + "n" + lines(25) + given_payment_questions + header));
  EXPECT_TRUE(result.out.ends_with("press return ^[  100.00      0.00    100.00        0.00   13" +
                                   crlf + rule + done));
}

TEST_F(AmortizeRun, PaymentThatNeverPaysOffStopsAfterItsFirstRow) {
  // Over 6000 months the payment comes to 100.00, exactly the first month's interest on 10000 at 1
  // %. Nothing goes to the principal, so the balance stays at 10000.00. The closing remark goes to
  // the screen only, and the run still counts as a success.
  const ToolResult result = run("y10000\n12\n6000\n");
  const std::string row = "  100.00    100.00      0.00    10000.00   1" + crlf;
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.out.ends_with(header + row + rule + "This payment never pays off the loan." +
                                   crlf + done));
  EXPECT_EQ(read_file(file()), header + row + rule);
}

// The screen shows the file's lines, with a pause answered by Enter after
// every twelfth rule.
std::string with_pauses(const std::string& file) {
  // Each line of `file` has to end in CR LF, because the next position is taken from the line end
  // found. The carriage return after the prompt is the echo of Enter. A twelfth rule that ends the
  // file gets its pause too.
  std::string screen;
  int rules = 0;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = file.find(crlf, at) + crlf.size();
    const std::string line = file.substr(at, end - at);
    screen += line;
    if (line == rule && ++rules % 12 == 0) screen += "press return \r";
    at = end;
  }
  return screen;
}

// Below -1200 % a year the balance swings, and a month that leaves it higher
// proves nothing: these schedules end a month or two later, or stop once
// their months go round in a cycle.
TEST_F(AmortizeRun, SwingingBalanceStopsOnlyWhenItsMonthsRepeat) {
  const auto rows = [](std::initializer_list<const char*> figures) {
    std::string file = header;
    for (const char* row : figures) file += row + crlf + rule;
    return file;
  };
  const std::string never = "This payment never pays off the loan." + crlf;
  // In the first case the monthly rate is -2.5: 10 earns -25, so -50 leaves 35, and 35 earns
  // -87.50, which leaves -2.50 and ends it. In the second, 287.14 is more than is owed, so the
  // payment is cut to 1.40 - 4.50 = -3.10 and stays there. The cycle case has a rate of -2 and
  // goes 10, 40, 10, 40. The last case runs 33 months, hence two extra line ends for its pauses.
  const struct {
    const char* name;
    std::string input;
    std::string file;
    bool stops;
  } cases[] = {
      {"ends in month 2", "n10\n-3000\n-50\n",  // 297 bytes
       rows({"  -50.00    -25.00    -25.00       35.00   1",
             "  -50.00    -87.50     37.50       -2.50   2"}),
       false},
      {"ends in month 3 after a last payment", "n1.40\n-3857\n287.14\n",
       rows({"   -3.10     -4.50      1.40         .00   1",
             "   -3.10      -.00     -3.10        3.10   2",
             "   -3.10     -9.96      6.86       -3.76   3"}),
       false},
      {"ends in month 3 with wide figures", "n609\n-120000000\n609\n",
       rows({"-60899392.00  -60900000.00    608.00        1.00   1",
             "-60899392.00  -100000.00  -60799392.00    60799392.00   2",
             "-60899392.00  -6.08E12   6.08E12    -6.08E12   3"}),
       false},
      {"a two-month cycle", "n10\n-2400\n-50\n",
       rows({"  -50.00    -20.00    -30.00       40.00   1",
             "  -50.00    -80.00     30.00       10.00   2",
             "  -50.00    -20.00    -30.00       40.00   3",
             "  -50.00    -80.00     30.00       10.00   4"}),
       true},
      // Fixed on 33.33 from month 25: month 33 meets the pair kept at 32.
      {"settles on a fixed balance", "n10\n-1800\n-50\n\n\n",
       read_file(fs::path(FIXTURES_DIR) / "amortize-10--1800--50.txt"), true},
  };
  for (const auto& c : cases) {
    const ToolResult result = run(c.input);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(read_file(file()), c.file) << c.name;
    EXPECT_EQ(result.out, opening + "n" + lines(25) + given_payment_questions +
                              with_pauses(c.file) + (c.stops ? never : "") + done)
        << c.name;
  }
}

// The screen keeps its short message; standard error says why.
TEST_F(AmortizeRun, FileThatCannotBeCreatedShowsScheduleOnceAndFails) {
  // A folder of that name makes creating the file fail. The message comes after the last question,
  // then the schedule is shown without the closing claim that it was saved.
  fs::create_directory(file());
  const ToolResult result = run(worked_example_input);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.ends_with(given_payment_questions + "cant open amortize.txt" + crlf +
                                   worked_example_file()));
  EXPECT_EQ(result.err, std::string("amortize: amortize.txt: ") + FOLDER_TEXT + crlf);
}

TEST_F(AmortizeRun, FullDiskIsReportedNotClaimedSaved) {
  // Through the link the file opens normally and only writing to it fails, so the error is
  // reported after the whole schedule has been shown.
  fs::create_symlink("/dev/full", file());
  const ToolResult result = run(worked_example_input);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.ends_with(given_payment_questions + worked_example_file() +
                                   "cant write amortize.txt" + crlf));
  EXPECT_EQ(result.err, std::string("amortize: amortize.txt: ") + DISK_FULL_TEXT + crlf);
}

// Nobody can see the questions, so no answer is awaited and no file is touched.
TEST_F(AmortizeRun, FullStandardOutputFailsAtOnceWithAMessage) {
  write_file(file(), "earlier schedule");
  const ToolResult result = run(worked_example_input, "/dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, std::string("amortize: write error: ") + DISK_FULL_TEXT + crlf);
  EXPECT_EQ(read_file(file()), "earlier schedule");
}

TEST_F(AmortizeRun, LongScheduleNumbersEveryMonth) {
  // 1000000 at no interest, 30 a month: 33333 payments of 30, then one of 10.
  const ToolResult result = run("n1000000\n0\n30\n" + std::string(2777, '\n'));
  EXPECT_EQ(result.status, 0);
  const std::string schedule = read_file(file());
  EXPECT_TRUE(
      schedule.starts_with(header + "   30.00      0.00     30.00    999970.00   1" + crlf));
  EXPECT_TRUE(schedule.ends_with("   30.00      0.00     30.00       10.00   33333" + crlf + rule +
                                 "   10.00      0.00     10.00        0.00   33334" + crlf + rule));
  std::size_t pauses = 0;
  // The carriage return in the search text counts only pauses answered by Enter; one that met the
  // end of input would have no echo.
  for (std::size_t at = result.out.find("press return \r"); at != std::string::npos;
       at = result.out.find("press return \r", at + 1)) {
    ++pauses;
  }
  EXPECT_EQ(pauses, 2777u);
}

}  // namespace
