/*
 * Runs the dialogue on scripted input and compares the recorded screen, the answers and the file
 * record with what is expected. The tests go from the single opening key, through the full set of
 * questions, to whole runs that reach the schedule or stop short of it. One input string feeds
 * both key and line reads, so the place of each byte decides which question it answers.
 * FakeConsole keeps '\n' as written, which is why the expected screens have no CR LF.
 */
#include "dialogue.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "fake_console_test.h"

namespace {

// This count has to agree with the number of line ends clear_screen writes, or nearly every screen
// comparison here fails.
const std::string cleared(25, '\n');
const std::string question = "Would you like me to figure the payment, Y or N ? ";
const std::string given_payment_questions =
    "What is the amount of the loan ? What is the annual interest rate ? "
    "What is the monthly payment ? ";
const std::string count_questions =
    "What is the amount of the loan ? What is the annual interest rate ? How many payments ? ";

// The refused keys x, CR and LF each cost a full round of clear, question, echo and clear. LF is
// echoed as "\r", just like CR, so the expected screens of the last two cases differ only in the
// case of the final letter.
TEST(AskPaymentMode, TakesOneKeyUpperCased) {
  const struct {
    const char* keys;
    char mode;
    std::string screen;
  } cases[] = {
      {"y", 'Y', cleared + question + "y" + cleared},
      {"N", 'N', cleared + question + "N" + cleared},
      {"xn", 'N', cleared + question + "x" + cleared + cleared + question + "n" + cleared},
      {"\ry", 'Y', cleared + question + "\r" + cleared + cleared + question + "y" + cleared},
      {"\nY", 'Y', cleared + question + "\r" + cleared + cleared + question + "Y" + cleared},
  };
  for (const auto& c : cases) {
    FakeConsole console(c.keys);
    EXPECT_EQ(ask_payment_mode(console), c.mode) << c.keys;
    EXPECT_EQ(console.output, c.screen) << c.keys;
  }
}

TEST(AskPaymentMode, EchoesControlKeysInCaretNotation) {
  const struct {
    // The key is a std::string and not a char pointer so that the NUL case keeps its byte.
    std::string key;
    std::string echo;
  } cases[] = {
      {"\x1b", "^["},   {std::string(1, '\0'), "^@"},
      {"\x04", "^D"},   {"\x1f", "^_"},
      {"\x7f", "^?"},   {"\t", "\t"},
      {" ", " "},       {"~", "~"},
      {"\x80", "\x80"}, {"\xe9", "\xe9"},
      {"\xff", "\xff"},
  };
  for (const auto& c : cases) {
    // None of the tested keys is an answer, so the added n is what ends the loop. The caret letter
    // is the byte with bit 0x40 flipped: 0x1b becomes 0x5b, '[', and 0x7f becomes 0x3f, '?'.
    FakeConsole console(c.key + "n");
    EXPECT_EQ(ask_payment_mode(console), 'N');
    EXPECT_EQ(console.output,
              cleared + question + c.echo + cleared + cleared + question + "n" + cleared)
        << c.echo;
  }
}

TEST(AskPaymentMode, EndOfInputIsNoAnswer) {
  // Both keys are refused, so the input runs out at the third asking.
  FakeConsole console("xz");
  EXPECT_EQ(ask_payment_mode(console), std::nullopt);
}

TEST(AskLoan, AsksEachQuestionOnceAndTakesOneLineEach) {
  const std::string given_screen = cleared + question + "n" + cleared + given_payment_questions;
  // The Ctrl-Z input is split into two literals because a hex escape takes in every hex digit
  // after it: "\x1a12" would be a single escape. In the case with Enter after the key, the empty
  // amount line is read as 0.
  const struct {
    const char* name;
    std::string input;
    std::string screen;
    float amount, payment;  // at 12 % a year
  } cases[] = {
      {"given payment", "n1000\n12\n500\n", given_screen, 1000, 500},
      {"worked-out payment", "y10000\n12\n12\n",
       cleared + question + "y" + cleared + count_questions, 10000, 888.4879150390625f},
      // The rest of the line after Ctrl-Z is the next answer.
      {"Ctrl-Z",
       "n1000\x1a"
       "12\n500\n",
       given_screen, 1000, 500},
      // Enter after the opening key is not swallowed: it ends the amount line.
      {"Enter after the key", "n\n12\n500\n", given_screen, 0, 500},
      {"last line without its line end", "n1000\n12\n500", given_screen, 1000, 500},
  };
  for (const auto& c : cases) {
    FakeConsole console(c.input);
    const LoanAnswers answers = ask_loan(console);
    EXPECT_EQ(answers.outcome, Outcome::done) << c.name;
    EXPECT_EQ(console.output, c.screen) << c.name;
    EXPECT_EQ(answers.loan.loan_amount, c.amount) << c.name;
    EXPECT_EQ(answers.loan.annual_rate, 12) << c.name;
    // 12 * 0.01 / 12 is 0.01, and the float nearest to it is a little smaller.
    EXPECT_EQ(answers.loan.monthly_rate, 0.0099999998f) << c.name;
    EXPECT_EQ(answers.loan.payment, c.payment) << c.name;
  }
}

TEST(AskLoan, OverflowsShowWhereTheyAreStored) {
  // The rate is 0.1 a month, so one payment is 8e37 * 1.1 = 8.8e37. That is below FLT_MAX, about
  // 3.4e38, yet an overflow is expected: the store rule's limit lies below the largest float, and
  // a value beyond it is stored as FLT_MAX.
  FakeConsole console("y8e37\n120\n1\n");
  const LoanAnswers answers = ask_loan(console);
  EXPECT_EQ(answers.outcome, Outcome::done);
  EXPECT_EQ(answers.loan.payment, FLT_MAX);
  EXPECT_TRUE(console.output.ends_with("How many payments ? *Overflow*"));

  // Here the typed amount itself overflows, so the message comes between the first question and
  // the second, and the dialogue goes on.
  FakeConsole typed("n1e39\n0\n1\n");
  EXPECT_EQ(ask_loan(typed).loan.loan_amount, FLT_MAX);
  EXPECT_TRUE(typed.output.ends_with(
      "What is the amount of the loan ? *Overflow*What is the annual interest rate ? "
      "What is the monthly payment ? "));
}

// The number ends at the first character that cannot belong to it, so "1,500" gives 1 and "$1500"
// gives 0. Carriage returns are dropped before the number is read, which joins "1\r5" into 15.
TEST(AskLoan, NumericAnswers) {
  const std::string long_line = std::string(200, '9') + "\n";
  const struct {
    std::string line;
    float amount;
  } cases[] = {{"1500.50\n", 1500.5f}, {"1,500\n", 1},      {"$1500\n", 0}, {"1.5e3\n", 1500},
               {"  -200\n", -200},     {"\n", 0},           {"12\r\n", 12}, {"1\r5\n", 15},
               {"7e99\n", FLT_MAX},    {long_line, FLT_MAX}};
  for (const auto& c : cases) {
    // With the payment given, a rate of 0 is harmless; the worked-out mode would end in a division
    // by zero.
    FakeConsole console("n" + c.line + "0\n0\n");
    EXPECT_EQ(ask_loan(console).loan.loan_amount, c.amount) << c.line;
  }
}

TEST(RunAmortize, GivenPaymentShowsTheSchedule) {
  FakeConsole console("n1000\n12\n500\n");
  FakeFileRecord file;
  EXPECT_EQ(run_amortize(console, fake_file_creator(file)).outcome, Outcome::done);
  EXPECT_EQ(file.creations, 1);
  EXPECT_TRUE(file.closed);
  // Placing file.text in the expected screen checks that console and file receive the same
  // schedule, with only the closing message added on the console.
  EXPECT_EQ(console.output, cleared + question + "n" + cleared + given_payment_questions +
                                file.text +
                                "Done. The results have been saved in a file named amortize.txt\n");
}

// The last question is left with a line end, so whatever comes next
// starts on a line of its own.
TEST(RunAmortize, EndOfInputEndsTheRunBeforeAnyFile) {
  const struct {
    const char* input;
    std::string screen_end;
  } cases[] = {
      {"", question + "\n"},
      {"x", cleared + question + "\n"},
      {"y", cleared + "What is the amount of the loan ? \n"},
      {"y1000\n", "What is the annual interest rate ? \n"},
      {"y1000\n12\n", "How many payments ? \n"},
      {"n1000\n12\n", "What is the monthly payment ? \n"},
  };
  for (const auto& c : cases) {
    FakeConsole console(c.input);
    FakeFileRecord file;
    EXPECT_EQ(run_amortize(console, fake_file_creator(file)).outcome, Outcome::end_of_input)
        << c.input;
    // Only the end of the screen is compared, which shows the question that was open when the
    // input ran out.
    EXPECT_TRUE(console.output.ends_with(c.screen_end)) << c.input;
    EXPECT_EQ(file.creations, 0) << c.input;
  }
}

TEST(RunAmortize, DivisionByZeroStopsBeforeAnyFile) {
  // The first input has a rate of 0. The other three have a count of 0, since an empty line and a
  // word are both read as 0; the power is then 1 and the discount (1 - 1) / rate is 0.
  for (const char* input :
       {"y1000\n0\n12\n", "y1000\n12\n0\n", "y1000\n12\n\n", "y1000\n12\nnone\n"}) {
    FakeConsole console(input);
    FakeFileRecord file;
    EXPECT_EQ(run_amortize(console, fake_file_creator(file)).outcome, Outcome::divide_by_zero);
    EXPECT_EQ(file.creations, 0);
    EXPECT_TRUE(console.output.ends_with("How many payments ? *Divide by Zero*\n")) << input;
  }
}

}  // namespace
