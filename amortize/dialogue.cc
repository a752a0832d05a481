// The dialogue: the opening question and the loan figures, one line each.

#include <utility>

#include "amortizer.h"
#include "number.h"

namespace {
constexpr unsigned char ctrl_z = 0x1a;
constexpr int screen_lines = 25;
}  // namespace

Amortizer::Amortizer(Console& console, FileCreator create_file)
    : console_(console), create_file_(std::move(create_file)) {}

Outcome Amortizer::run() {
  const std::optional<char> payment_mode = ask_payment_mode();
  if (!payment_mode) return Outcome::end_of_input;

  console_.write("What is the amount of the loan ? ");
  const std::optional<float> loan_amount = read_numeric_answer();
  if (!loan_amount) return Outcome::end_of_input;
  state_.loan_amount = *loan_amount;

  console_.write("What is the annual interest rate ? ");
  const std::optional<float> annual_rate = read_numeric_answer();
  if (!annual_rate) return Outcome::end_of_input;
  state_.annual_rate = *annual_rate;

  set_monthly_rate();

  if (*payment_mode == 'Y') {
    const Outcome computed = compute_payment();
    if (computed != Outcome::done) return computed;
  } else {
    console_.write("What is the monthly payment ? ");
    const std::optional<float> payment = read_numeric_answer();
    if (!payment) return Outcome::end_of_input;
    state_.payment = *payment;
  }

  return print_schedule();
}

void Amortizer::clear_screen() {
  const std::string line_ends(screen_lines, '\n');
  console_.write(line_ends);
}

std::optional<char> Amortizer::ask_payment_mode() {
  for (;;) {
    clear_screen();
    console_.write("Would you like me to figure the payment, Y or N ? ");
    const std::optional<unsigned char> key = read_key_with_echo();
    if (!key) return std::nullopt;
    const char answer = (*key >= 'a' && *key <= 'z') ? static_cast<char>(*key - 'a' + 'A')
                                                     : static_cast<char>(*key);
    clear_screen();
    if (answer == 'Y' || answer == 'N') return answer;
  }
}

std::optional<unsigned char> Amortizer::read_key_with_echo() {
  const std::optional<unsigned char> key = console_.read_key();
  if (!key) return std::nullopt;
  // Enter goes back to the start of the line and no further.
  if (*key == '\r' || *key == '\n') {
    console_.write("\r");
  } else {
    const char echo = static_cast<char>(*key);
    console_.write(std::string_view(&echo, 1));
  }
  return key;
}

std::optional<float> Amortizer::read_numeric_answer() {
  std::string line;
  bool any_input = false;
  for (;;) {
    const std::optional<unsigned char> byte = console_.read_line_byte();
    if (!byte) break;
    any_input = true;
    // Ctrl-Z ends the answer too; the rest of its line is left for the next read.
    if (*byte == '\n' || *byte == ctrl_z) break;
    if (*byte != '\r') line += static_cast<char>(*byte);
  }
  // A last line without its line end is still an answer.
  if (!any_input) return std::nullopt;
  return store(read_number(line));
}
