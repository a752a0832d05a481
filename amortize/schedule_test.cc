#include "schedule.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fake_console_test.h"
#include "loan_of_test.h"

namespace {

const std::string header = " payment   interest   principal   balance\n";
const std::string rule = std::string(79, '-') + "\n";
const std::string never = "This payment never pays off the loan.\n";
const std::string done = "Done. The results have been saved in a file named amortize.txt\n";

struct Schedule {
  explicit Schedule(std::string keys = "", FileBehaviour behaviour = FileBehaviour::works)
      : console(std::move(keys)), create_file(fake_file_creator(file, behaviour)) {}
  ScheduleEnd print(float amount, float annual_rate, float payment) {
    return print_schedule(console, create_file, loan_of(amount, annual_rate, payment));
  }
  FakeConsole console;
  FakeFileRecord file;
  FileCreator create_file;
};

// The three months of 1000 at 12 % paid at 500 a month.
const std::string worked_example_file = header + "  500.00     10.00    490.00      510.00   1\n" +
                                        rule + "  500.00      5.10    494.90       15.10   2\n" +
                                        rule + "   15.25       .15     15.10        0.00   3\n" +
                                        rule;

// Months `first` to `last` of `amount` at no interest paid at 100 a month,
// each with its rule. Every figure is a whole number here, written the same
// by printf's "%8.2f".
std::string rows_of_100(double amount, int first, int last) {
  std::string text;
  for (int month = first; month <= last; ++month) {
    char row[80];
    std::snprintf(row, sizeof row, "%8.2f  %8.2f  %8.2f    %8.2f   %d\n", 100.0, 0.0, 100.0,
                  amount - 100.0 * month, month);
    text += row + rule;
  }
  return text;
}

TEST(PrintSchedule, WorkedExampleGoesToFileAndConsole) {
  Schedule schedule;
  const ScheduleEnd end = schedule.print(1000, 12, 500);
  EXPECT_EQ(end.outcome, Outcome::done);
  EXPECT_EQ(end.month_number, 3);
  EXPECT_EQ(schedule.file.text, worked_example_file);
  EXPECT_TRUE(schedule.file.closed);
  EXPECT_EQ(schedule.console.output, worked_example_file + done);
}

TEST(PrintSchedule, NoRowsWithoutABalance) {
  for (const float amount : {0.0f, -500.0f}) {
    Schedule schedule;
    EXPECT_EQ(schedule.print(amount, 12, 100).outcome, Outcome::done);
    EXPECT_EQ(schedule.file.text, header);
    EXPECT_EQ(schedule.console.output, header + done);
  }
}

// Enter echoes a lone CR: the next text writes over the prompt.
TEST(PrintSchedule, PausesAfterEveryTwelfthMonthOnlyOnTheConsole) {
  const std::string pause = "press return \r";
  const struct {
    float amount;
    std::string screen;
  } cases[] = {
      {1200, header + rows_of_100(1200, 1, 12) + pause + done},
      {1300, header + rows_of_100(1300, 1, 12) + pause + rows_of_100(1300, 13, 13) + done},
      {2400, header + rows_of_100(2400, 1, 12) + pause + rows_of_100(2400, 13, 24) + pause + done},
  };
  for (const auto& c : cases) {
    Schedule schedule("\r\n");
    EXPECT_EQ(schedule.print(c.amount, 0, 100).outcome, Outcome::done);
    EXPECT_EQ(schedule.console.output, c.screen) << c.amount;
    EXPECT_EQ(schedule.file.text, header + rows_of_100(c.amount, 1, c.amount / 100)) << c.amount;
  }
}

TEST(PrintSchedule, PauseEchoesAnyKeyAndFileHasWholeRowsWhileWaiting) {
  Schedule schedule("xy");
  std::vector<std::string> file_seen_at_pauses;
  schedule.console.on_key = [&] { file_seen_at_pauses.push_back(schedule.file.flushed); };
  schedule.print(2400, 0, 100);
  EXPECT_EQ(schedule.console.output, header + rows_of_100(2400, 1, 12) + "press return x" +
                                         rows_of_100(2400, 13, 24) + "press return y" + done);
  EXPECT_EQ(file_seen_at_pauses, (std::vector<std::string>{header + rows_of_100(2400, 1, 12),
                                                           header + rows_of_100(2400, 1, 24)}));
}

TEST(PrintSchedule, EndOfInputAtAPauseShowsPromptsAndGoesOn) {
  Schedule schedule("");
  const ScheduleEnd end = schedule.print(3600, 0, 100);
  EXPECT_EQ(end.outcome, Outcome::done);
  EXPECT_EQ(end.month_number, 36);
  EXPECT_EQ(schedule.console.output, header + rows_of_100(3600, 1, 12) + "press return " +
                                         rows_of_100(3600, 13, 24) + "press return " +
                                         rows_of_100(3600, 25, 36) + "press return " + done);
}

TEST(PrintSchedule, StopsAPaymentThatNeverPaysOffTheLoan) {
  const struct {
    float amount, annual_rate, payment;
  } cases[] = {{10000, 12, 100},   // interest only
               {10000, 12, 50},    // less than the interest
               {10000, 0, -10},    // negative
               {33554432, 0, 1}};  // too small to change the single balance
  for (const auto& c : cases) {
    Schedule schedule;
    const ScheduleEnd end = schedule.print(c.amount, c.annual_rate, c.payment);
    EXPECT_EQ(end.outcome, Outcome::done);
    EXPECT_EQ(end.month_number, 1);
    EXPECT_TRUE(schedule.console.output.ends_with(rule + never + done)) << c.payment;
    EXPECT_TRUE(schedule.file.text.ends_with(rule)) << c.payment;
    EXPECT_TRUE(schedule.file.closed);
  }
}

// At a monthly rate of -1 a rise still proves the loan is never paid; just
// below it only a month that meets a kept (balance, payment) pair again does.
TEST(PrintSchedule, BelowAMonthlyRateOfMinusOneOnlyARepeatStops) {
  const float largest = 3.4028234663852886e38f;
  const struct {
    const char* name;
    float amount, annual_rate, payment;
    std::int32_t last_month;
  } cases[] = {
      // 50 owed after month 1, up from 10.
      {"rate -1", 10, -1200, -50, 1},
      // Month 1 rises to 50 and month 2 stays there: neither repeats a kept
      // pair; month 3 repeats month 2's.
      {"rate just below -1", 10, -1200.0001f, -50, 3},
      // Every figure at the overflow limit: month 2 repeats month 1.
      {"held at the overflow limit", largest, -3600, -largest, 2},
  };
  for (const auto& c : cases) {
    Schedule schedule;
    const ScheduleEnd end = schedule.print(c.amount, c.annual_rate, c.payment);
    EXPECT_EQ(end.outcome, Outcome::done) << c.name;
    EXPECT_EQ(end.month_number, c.last_month) << c.name;
    EXPECT_TRUE(schedule.console.output.ends_with(rule + never + done)) << c.name;
  }
}

TEST(PrintSchedule, WithoutAFileShowsScheduleOnceAndClaimsNothing) {
  Schedule schedule("", FileBehaviour::cannot_create);
  const ScheduleEnd end = schedule.print(1000, 12, 500);
  EXPECT_EQ(end.outcome, Outcome::file_not_created);
  EXPECT_EQ(end.file_error, EACCES);
  EXPECT_EQ(schedule.console.output, "cant open amortize.txt\n" + worked_example_file);
}

TEST(PrintSchedule, FailedFileWriteIsReportedInsteadOfSaved) {
  Schedule schedule("", FileBehaviour::write_fails);
  const ScheduleEnd end = schedule.print(1000, 12, 500);
  EXPECT_EQ(end.outcome, Outcome::file_not_written);
  EXPECT_EQ(end.file_error, ENOSPC);
  EXPECT_EQ(schedule.console.output, worked_example_file + "cant write amortize.txt\n");
}

// Each message stands where its figure is stored, never in the file.
TEST(PrintSchedule, OverflowMessagesStandBeforeTheHeaderAndTheRow) {
  Schedule start_balance;
  start_balance.print(3e38f, 0, 1);  // beyond 2^126
  EXPECT_TRUE(start_balance.console.output.starts_with("*Overflow*" + header));
  EXPECT_TRUE(start_balance.file.text.starts_with(header));

  // The closing month's payment, principal and balance overflow.
  Schedule month;
  month.print(8e37f, 120, 3.4e38f);
  EXPECT_EQ(month.console.output, header + "*Overflow**Overflow**Overflow*" +
                                      " 3.40E38   8.00E36   3.40E38    -3.40E38   1\n" + rule +
                                      done);
  EXPECT_EQ(month.file.text.find("*Overflow*"), std::string::npos);
}

TEST(PrintSchedule, WideFiguresAndLongMonthNumbersShiftTheRow) {
  Schedule schedule(std::string(8, '\n'));
  schedule.print(12345600, 0, 123456);
  EXPECT_TRUE(schedule.file.text.starts_with(
      header + "123456.00      0.00  123456.00    12222144.00   1\n"));
  EXPECT_TRUE(
      schedule.file.text.ends_with("\n123456.00      0.00  123456.00        0.00   100\n" + rule));
}

}  // namespace
