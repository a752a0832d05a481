// The schedule report: a header, then a row and a rule per month, on the
// console and in the schedule file, with a pause after every twelfth month.

#include "schedule.h"

#include <charconv>
#include <iterator>
#include <string>

#include "money.h"

namespace {

constexpr char header[] = " payment   interest   principal   balance\n";
constexpr char rule[] =
    "-------------------------------------------------------------------------------\n";
static_assert(sizeof rule - 2 == 79);
constexpr int months_per_pause = 12;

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
  std::unique_ptr<OutputFile> file = create_file(schedule_file_name);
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
    // A month that leaves the balance where it was or higher repeats forever.
    if (loan.balance > 0 && !(loan.balance < balance_before)) {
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

  if (!file) return {Outcome::file_not_created, month_number};
  if (!file->close()) {
    console.write("cant write amortize.txt\n");
    return {Outcome::file_not_written, month_number};
  }
  console.write("Done. The results have been saved in a file named amortize.txt\n");
  return {Outcome::done, month_number};
}

void print_rule(Console& console, OutputFile* file) {
  console.write(rule);
  if (file) file->write(rule);
}
