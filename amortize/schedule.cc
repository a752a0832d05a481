// The schedule report: a header, then a row and a rule per month, on the
// console and in the schedule file, with a pause after every twelfth month.

#include "schedule.h"

#include <charconv>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "money.h"

namespace {

constexpr char header[] = " payment   interest   principal   balance\n";
constexpr char rule[] =
    "-------------------------------------------------------------------------------\n";
static_assert(sizeof rule - 2 == 79);
constexpr int months_per_pause = 12;

// Tells a schedule whose months can never bring the balance to 0 or below.
// From a monthly rate of -1 up, a month that leaves a positive balance where
// it was or higher is repeated by every later month; a schedule that goes on
// lowers its balance every month, so it ends within 2^31 months. Below -1
// the balance swings from side to side and a rise proves nothing. There the
// month step depends only on the pair (balance, payment), so a pair met
// again means the months go round for ever; keeping the pair of each
// power-of-two month finds any cycle, however long its lead-in, in constant
// memory.
class NeverEndingWatch {
 public:
  explicit NeverEndingWatch(float monthly_rate) : swings_(monthly_rate < -1) {}

  bool never_ends(std::int32_t month_number, float balance_before, const LoanState& loan) {
    if (!swings_) return loan.balance > 0 && !(loan.balance < balance_before);
    // From month 1 on the payment stays put (0 or below, under a positive
    // balance), so a schedule still going after more months than there are
    // positive single values has met one of its balances twice.
    if (month_number == std::numeric_limits<std::int32_t>::max()) return loan.balance > 0;
    // The state is the stored figures, so they are compared exactly.
    const bool repeats =
        month_number >= 2 && loan.balance == kept_balance_ && loan.payment == kept_payment_;
    if ((month_number & (month_number - 1)) == 0) {
      kept_balance_ = loan.balance;
      kept_payment_ = loan.payment;
    }
    return repeats;
  }

 private:
  bool swings_;
  float kept_balance_ = 0;
  float kept_payment_ = 0;
};

void write_row(std::string& row, const LoanState& loan, std::int32_t month_number) {
  row.clear();
  append_money_field(row, loan.payment);
  row += "  ";
  append_money_field(row, loan.interest);
  row += "  ";
  append_money_field(row, loan.principal);
  row += "    ";
  append_money_field(row, loan.balance);
  row += "   ";
  char digits[16];
  const std::to_chars_result end = std::to_chars(digits, std::end(digits), month_number);
  row.append(digits, end.ptr);
  row += '\n';
}

}  // namespace

ScheduleEnd print_schedule(Console& console, const FileCreator& create_file,
                           const LoanState& start) {
  CreatedFile created = create_file(schedule_file_name);
  const std::unique_ptr<OutputFile> file = std::move(created.file);
  if (!file) console.write("cant open amortize.txt\n");

  LoanState loan = start;
  const StoredValue balance = round_to_single(loan.loan_amount);
  show_overflows(console, balance.overflow ? 1 : 0);
  loan.balance = balance.value;
  std::int32_t month_number = 0;
  console.write(header);
  if (file) file->write(header);

  std::string row;
  row.reserve(128);
  NeverEndingWatch watch(loan.monthly_rate);
  while (loan.balance > 0) {
    const float balance_before = loan.balance;
    const MonthStep step = amortize_month(loan);
    loan = step.loan;
    show_overflows(console, step.overflows);
    ++month_number;
    write_row(row, loan, month_number);
    console.write(row);
    if (file) file->write(row);
    print_rule(console, file.get());
    if (watch.never_ends(month_number, balance_before, loan)) {
      console.write("This payment never pays off the loan.\n");
      break;
    }
    if (month_number % months_per_pause == 0) {
      // Whole rows reach the disk before the program waits for the user.
      if (file) file->flush();
      console.write("press return ");
      read_key_with_echo(console);
    }
  }

  if (!file) return {Outcome::file_not_created, month_number, created.error};
  if (const int error = file->close(); error != 0) {
    console.write("cant write amortize.txt\n");
    return {Outcome::file_not_written, month_number, error};
  }
  console.write("Done. The results have been saved in a file named amortize.txt\n");
  return {Outcome::done, month_number};
}

void print_rule(Console& console, OutputFile* file) {
  console.write(rule);
  if (file) file->write(rule);
}
