#ifndef AMORTIZE_AMORTIZER_H_
#define AMORTIZE_AMORTIZER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console.h"

// The loan's figures, single precision, +0 at start.
struct LoanState {
  float loan_amount = 0;
  float balance = 0;
  float annual_rate = 0;
  float monthly_rate = 0;
  float payment = 0;
  float principal = 0;
  float interest = 0;
};

// How a run ended; main turns it into the exit status.
enum class Outcome {
  done,
  end_of_input,      // input ended while a key or an answer was awaited
  divide_by_zero,    // the payment formula divided by zero
  file_not_created,  // the schedule went to the console only
  file_not_written,  // writing or closing the schedule file failed
};

using FileCreator = std::function<std::unique_ptr<OutputFile>(const char* name)>;

inline constexpr char schedule_file_name[] = "amortize.txt";

// The whole program: the dialogue, the loan arithmetic and the schedule
// report, working on one LoanState over one console and one schedule file.
class Amortizer {
 public:
  Amortizer(Console& console, FileCreator create_file);

  // The main routine: opening question, loan figures, payment, schedule.
  Outcome run();

  // The dialogue. Empty at the end of input.
  std::optional<char> ask_payment_mode();
  void clear_screen();

  // The arithmetic. Every result is stored through the store rule.
  void set_monthly_rate();
  // Asks for the number of payments and sets `payment`.
  Outcome compute_payment();
  void amortize_month();

  // The report on the console and in the schedule file.
  Outcome print_schedule();
  void print_rule();

  LoanState& state() { return state_; }
  std::int32_t month_number() const { return month_number_; }

 private:
  // The store rule, with its console message on overflow.
  float store(double value);
  // One line read as a number and stored; empty at the end of input.
  std::optional<float> read_numeric_answer();
  std::optional<unsigned char> read_key_with_echo();
  void write_row();

  Console& console_;
  FileCreator create_file_;
  std::unique_ptr<OutputFile> schedule_file_;
  LoanState state_;
  // 32 bits: long schedules (a payment of 30 on 1000000 takes 33334 months)
  // count on without wrapping.
  std::int32_t month_number_ = 0;
  std::string row_;
};

#endif  // AMORTIZE_AMORTIZER_H_
