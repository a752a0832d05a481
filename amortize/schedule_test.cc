#include <gtest/gtest.h>

#include <string>

#include "amortizer.h"
#include "fake_console_test.h"

namespace {

const std::string header = " payment   interest   principal   balance\n";
const std::string rule = std::string(79, '-') + "\n";
const std::string done = "Done. The results have been saved in a file named amortize.txt\n";

struct Schedule {
  Schedule(float amount, float annual_rate, float payment, std::string keys = "",
           FileBehaviour behaviour = FileBehaviour::works)
      : console(std::move(keys)), program(console, fake_file_creator(file, behaviour)) {
    program.state().loan_amount = amount;
    program.state().annual_rate = annual_rate;
    program.set_monthly_rate();
    program.state().payment = payment;
  }
  FakeConsole console;
  FakeFileRecord file;
  Amortizer program;
};

// The three months of 1000 at 12 % paid at 500 a month.
const std::string worked_example_file = header + "  500.00     10.00    490.00      510.00   1\n" +
                                        rule + "  500.00      5.10    494.90       15.10   2\n" +
                                        rule + "   15.25       .15     15.10        0.00   3\n" +
                                        rule;

TEST(PrintSchedule, WorkedExampleGoesToFileAndConsole) {
  Schedule schedule(1000, 12, 500);
  EXPECT_EQ(schedule.program.print_schedule(), Outcome::done);
  EXPECT_EQ(schedule.file.text, worked_example_file);
  EXPECT_TRUE(schedule.file.closed);
  EXPECT_EQ(schedule.console.output, worked_example_file + done);
}

TEST(PrintSchedule, NoRowsWithoutABalance) {
  for (const float amount : {0.0f, -500.0f}) {
    Schedule schedule(amount, 12, 100);
    EXPECT_EQ(schedule.program.print_schedule(), Outcome::done);
    EXPECT_EQ(schedule.file.text, header);
    EXPECT_EQ(schedule.console.output, header + done);
  }
}

// Counts "press return " prompts, and checks what follows each.
TEST(PrintSchedule, PausesAfterEveryTwelfthMonthOnlyOnTheConsole) {
  const struct {
    float amount;
    int months;
  } cases[] = {{1200, 12}, {1300, 13}, {2400, 24}};
  for (const auto& c : cases) {
    Schedule schedule(c.amount, 0, 100, "\r\n");
    EXPECT_EQ(schedule.program.print_schedule(), Outcome::done);
    EXPECT_EQ(schedule.program.month_number(), c.months);
    EXPECT_EQ(schedule.file.text.find("press"), std::string::npos);
    const std::string& out = schedule.console.output;
    // Enter echoes a lone CR: the next text writes over the prompt.
    EXPECT_NE(out.find("  12\n" + rule + "press return \r"), std::string::npos) << c.months;
    EXPECT_EQ(out.find("  13\n" + rule + "press return "), std::string::npos) << c.months;
    EXPECT_EQ(out.find("  24\n" + rule + "press return \r") != std::string::npos, c.months == 24);
  }
}

TEST(PrintSchedule, PauseEchoesAnyKeyAndFileHasWholeRowsWhileWaiting) {
  Schedule schedule(2400, 0, 100, "xy");
  std::string file_seen_at_pause;
  schedule.console.on_key = [&] { file_seen_at_pause = schedule.file.flushed; };
  schedule.program.print_schedule();
  EXPECT_NE(schedule.console.output.find("press return x  100.00"), std::string::npos);
  EXPECT_NE(schedule.console.output.find("press return y" + done), std::string::npos);
  EXPECT_EQ(file_seen_at_pause.size(), schedule.file.text.size());
  EXPECT_EQ(file_seen_at_pause.substr(file_seen_at_pause.size() - 85), "  24\n" + rule);
}

TEST(PrintSchedule, EndOfInputAtAPauseShowsPromptsAndGoesOn) {
  Schedule schedule(3600, 0, 100, "");
  EXPECT_EQ(schedule.program.print_schedule(), Outcome::done);
  EXPECT_EQ(schedule.program.month_number(), 36);
  const std::string& out = schedule.console.output;
  EXPECT_NE(out.find(rule + "press return " + "  100.00"), std::string::npos);
  EXPECT_NE(out.find("  36\n" + rule + "press return " + done), std::string::npos);
}

TEST(PrintSchedule, StopsAPaymentThatNeverPaysOffTheLoan) {
  const struct {
    float amount, annual_rate, payment;
  } cases[] = {{10000, 12, 100},   // interest only
               {10000, 12, 50},    // less than the interest
               {10000, 0, -10},    // negative
               {33554432, 0, 1}};  // too small to change the single balance
  for (const auto& c : cases) {
    Schedule schedule(c.amount, c.annual_rate, c.payment);
    EXPECT_EQ(schedule.program.print_schedule(), Outcome::done);
    EXPECT_EQ(schedule.program.month_number(), 1);
    const std::string& out = schedule.console.output;
    EXPECT_EQ(out.substr(out.size() - rule.size() - 38 - done.size()),
              rule + "This payment never pays off the loan.\n" + done);
    EXPECT_EQ(schedule.file.text.substr(schedule.file.text.size() - rule.size()), rule);
    EXPECT_TRUE(schedule.file.closed);
  }
}

TEST(PrintSchedule, WithoutAFileShowsScheduleOnceAndClaimsNothing) {
  Schedule schedule(1000, 12, 500, "", FileBehaviour::cannot_create);
  EXPECT_EQ(schedule.program.print_schedule(), Outcome::file_not_created);
  EXPECT_EQ(schedule.console.output, "cant open amortize.txt\n" + worked_example_file);
}

TEST(PrintSchedule, FailedFileWriteIsReportedInsteadOfSaved) {
  Schedule schedule(1000, 12, 500, "", FileBehaviour::write_fails);
  EXPECT_EQ(schedule.program.print_schedule(), Outcome::file_not_written);
  EXPECT_EQ(schedule.console.output, worked_example_file + "cant write amortize.txt\n");
}

TEST(PrintSchedule, OverflowMessageStandsBeforeTheHeader) {
  Schedule schedule(0, 0, 1);
  schedule.program.state().loan_amount = 3e38f;  // beyond 2^126
  schedule.program.print_schedule();
  EXPECT_EQ(schedule.console.output.substr(0, 10 + header.size()), "*Overflow*" + header);
  EXPECT_EQ(schedule.file.text.substr(0, header.size()), header);
}

TEST(PrintSchedule, WideFiguresAndLongMonthNumbersShiftTheRow) {
  Schedule schedule(12345600, 0, 123456, std::string(8, '\n'));
  schedule.program.print_schedule();
  EXPECT_NE(schedule.file.text.find(header + "123456.00      0.00  123456.00    12222144.00   1\n"),
            std::string::npos);
  EXPECT_NE(schedule.file.text.find("\n123456.00      0.00  123456.00        0.00   100\n" + rule),
            std::string::npos);
}

}  // namespace
