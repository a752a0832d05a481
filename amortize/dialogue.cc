// The dialogue: the opening question and the loan figures, one line each.

#include "dialogue.h"

#include <string>

namespace {
constexpr int screen_lines = 25;
}  // namespace

void clear_screen(Console& console) {
  const std::string line_ends(screen_lines, '\n');
  console.write(line_ends);
}

std::optional<char> ask_payment_mode(Console& console) {
  for (;;) {
    // The screen is cleared before the question and again after the key, so a refused key leaves
    // two clears between one question and the next.
    clear_screen(console);
    console.write("Would you like me to figure the payment, Y or N ? ");
    const std::optional<unsigned char> key = read_key_with_echo(console);
    if (!key) return std::nullopt;
    // Only a to z are folded, by arithmetic that no locale affects: 'y' is 0x79 - 0x61 + 0x41 =
    // 0x59, 'Y'.
    const char answer = (*key >= 'a' && *key <= 'z') ? static_cast<char>(*key - 'a' + 'A')
                                                     : static_cast<char>(*key);
    clear_screen(console);
    if (answer == 'Y' || answer == 'N') return answer;
  }
}

LoanAnswers ask_loan(Console& console) {
  LoanState loan;
  // The mode is asked first but takes effect only after amount and rate, which both modes need.
  const std::optional<char> payment_mode = ask_payment_mode(console);
  if (!payment_mode) return {Outcome::end_of_input, loan};

  console.write("What is the amount of the loan ? ");
  const std::optional<float> loan_amount = read_numeric_answer(console);
  if (!loan_amount) return {Outcome::end_of_input, loan};
  loan.loan_amount = *loan_amount;

  console.write("What is the annual interest rate ? ");
  const std::optional<float> annual_rate = read_numeric_answer(console);
  if (!annual_rate) return {Outcome::end_of_input, loan};
  loan.annual_rate = *annual_rate;
  // This must be set before compute_payment, which reads monthly_rate and not annual_rate; an
  // answer of 12 gives about 0.01.
  loan.monthly_rate = monthly_rate_from(loan.annual_rate);

  if (*payment_mode == 'Y') {
    console.write("How many payments ? ");
    const std::optional<float> payment_count = read_numeric_answer(console);
    if (!payment_count) return {Outcome::end_of_input, loan};
    const std::optional<StoredValue> payment = compute_payment(loan, *payment_count);
    if (!payment) {
      console.write("*Divide by Zero*");
      return {Outcome::divide_by_zero, loan};
    }
    // An overflowed payment does not end the dialogue: the message follows the count's answer, and
    // the value the store rule gave goes on into the schedule.
    show_overflows(console, payment->overflow ? 1 : 0);
    loan.payment = payment->value;
  } else {
    console.write("What is the monthly payment ? ");
    const std::optional<float> payment = read_numeric_answer(console);
    if (!payment) return {Outcome::end_of_input, loan};
    loan.payment = *payment;
  }
  return {Outcome::done, loan};
}

RunEnd run_amortize(Console& console, const FileCreator& create_file) {
  const LoanAnswers answers = ask_loan(console);
  // Returning here leaves create_file uncalled, since only print_schedule is given it; an
  // unfinished dialogue therefore never touches the schedule file.
  if (answers.outcome != Outcome::done) {
    // The run ends in the middle of a line: the shell's prompt goes below.
    console.write("\n");
    return {answers.outcome};
  }
  const ScheduleEnd end = print_schedule(console, create_file, answers.loan);
  return {end.outcome, end.file_error};
}
