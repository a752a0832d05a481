#include <gtest/gtest.h>

#include <string>

#include "amortizer.h"
#include "fake_console_test.h"

namespace {

const std::string cleared(25, '\n');
const std::string question = "Would you like me to figure the payment, Y or N ? ";

struct Session {
  explicit Session(std::string input) : console(std::move(input)) {}
  FakeConsole console;
  FakeFileRecord file;
  Amortizer program{console, fake_file_creator(file)};
};

TEST(AskPaymentMode, TakesOneKeyUpperCased) {
  const struct {
    const char* keys;
    char mode;
    const char* screen;  // after the first cleared screen and question
  } cases[] = {
      {"y", 'Y', "y"}, {"N", 'N', "N"}, {"xn", 'N', "x"}, {"\ry", 'Y', "\r"}, {"\nY", 'Y', "\r"},
  };
  for (const auto& c : cases) {
    Session run(c.keys);
    EXPECT_EQ(run.program.ask_payment_mode(), c.mode) << c.keys;
    std::string expected = cleared + question + c.screen + cleared;
    if (std::string(c.keys).size() == 2) expected += cleared + question + c.keys[1] + cleared;
    EXPECT_EQ(run.console.output, expected) << c.keys;
  }
}

TEST(AskPaymentMode, EndOfInputIsNoAnswer) {
  Session run("xz");
  EXPECT_EQ(run.program.ask_payment_mode(), std::nullopt);
}

TEST(Dialogue, GivenPaymentAsksThreeQuestionsThenShowsSchedule) {
  Session run("n1000\n12\n500\n");
  EXPECT_EQ(run.program.run(), Outcome::done);
  const std::string& out = run.console.output;
  const std::string questions =
      "What is the amount of the loan ? What is the annual interest rate ? "
      "What is the monthly payment ? ";
  EXPECT_EQ(out.substr(0, 2 * cleared.size() + question.size() + 1 + questions.size()),
            cleared + question + "n" + cleared + questions);
  EXPECT_EQ(out.find("How many"), std::string::npos);
  EXPECT_EQ(run.program.state().loan_amount, 1000);
  EXPECT_EQ(run.program.state().annual_rate, 12);
  EXPECT_EQ(run.file.creations, 1);
}

TEST(Dialogue, WorkedOutPaymentAsksForTheCount) {
  Session run("y10000\n12\n12\n" + std::string(1, '\r'));
  EXPECT_EQ(run.program.run(), Outcome::done);
  EXPECT_NE(run.console.output.find(cleared + "What is the amount of the loan ? What is the annual "
                                              "interest rate ? How many payments ? "),
            std::string::npos);
  EXPECT_EQ(run.console.output.find("monthly payment"), std::string::npos);
  EXPECT_NE(run.console.output.find("  888.49      8.80    879.69        -.00   12\n"),
            std::string::npos);
}

TEST(Dialogue, NumericAnswers) {
  const std::string long_line = std::string(200, '9') + "\n";
  const struct {
    std::string line;
    float amount;
  } cases[] = {{"1500.50\n", 1500.5f},
               {"1,500\n", 1},
               {"$1500\n", 0},
               {"1.5e3\n", 1500},
               {"  -200\n", -200},
               {"\n", 0},
               {"12\r\n", 12},
               {"1\r5\n", 15},
               {"7e99\n", 3.4028235e38f},
               {long_line, 3.4028235e38f}};
  for (const auto& c : cases) {
    Session run("n" + c.line + "0\n0\n");
    run.program.run();
    EXPECT_EQ(run.program.state().loan_amount, c.amount) << c.line;
  }
}

TEST(Dialogue, CtrlZEndsAnAnswerAndLeavesTheRestOfTheLine) {
  Session run(
      "n1000\x1a"
      "12\n500\n");
  EXPECT_EQ(run.program.run(), Outcome::done);
  EXPECT_EQ(run.program.state().loan_amount, 1000);
  EXPECT_EQ(run.program.state().annual_rate, 12);
}

TEST(Dialogue, EnterAfterTheOpeningKeyEndsTheAmountLine) {
  Session run("n\n12\n500\n");
  EXPECT_EQ(run.program.run(), Outcome::done);
  EXPECT_EQ(run.program.state().loan_amount, 0);
  EXPECT_EQ(run.program.state().annual_rate, 12);
  EXPECT_EQ(run.file.text, " payment   interest   principal   balance\n");
}

TEST(Dialogue, EndOfInputEndsTheRunBeforeAnyFile) {
  for (const char* input : {"", "x", "y", "y1000\n", "y1000\n12\n", "n1000\n12\n"}) {
    Session run(input);
    EXPECT_EQ(run.program.run(), Outcome::end_of_input) << input;
    EXPECT_EQ(run.file.creations, 0) << input;
  }
}

TEST(Dialogue, LastLineWithoutLineEndIsAnAnswer) {
  Session run("n1000\n12\n500");
  EXPECT_EQ(run.program.run(), Outcome::done);
  EXPECT_EQ(run.file.creations, 1);
}

TEST(Dialogue, DivisionByZeroStopsBeforeAnyFile) {
  Session run("y1000\n0\n12\n");
  EXPECT_EQ(run.program.run(), Outcome::divide_by_zero);
  EXPECT_EQ(run.file.creations, 0);
  const std::string& out = run.console.output;
  EXPECT_EQ(out.substr(out.size() - 36), "How many payments ? *Divide by Zero*");
}

}  // namespace
