// The schedule report: a header, then a row and a rule per month, on the
// console and in the schedule file, with a pause after every twelfth month.

#include "amortizer.h"
#include "money.h"

namespace {
constexpr char header[] = " payment   interest   principal   balance\n";
constexpr char rule[] =
    "-------------------------------------------------------------------------------\n";
static_assert(sizeof rule - 2 == 79);
constexpr int months_per_pause = 12;
}  // namespace

Outcome Amortizer::print_schedule() {
  schedule_file_ = create_file_(schedule_file_name);
  if (!schedule_file_) console_.write("cant open amortize.txt\n");

  state_.balance = store(state_.loan_amount);
  month_number_ = 0;
  console_.write(header);
  if (schedule_file_) schedule_file_->write(header);

  while (state_.balance > 0) {
    const float balance_before = state_.balance;
    amortize_month();
    ++month_number_;
    write_row();
    print_rule();
    // A month that leaves the balance where it was or higher repeats forever.
    if (state_.balance > 0 && !(state_.balance < balance_before)) {
      console_.write("This payment never pays off the loan.\n");
      break;
    }
    if (month_number_ % months_per_pause == 0) {
      // Whole rows reach the disk before the program waits for the user.
      if (schedule_file_) schedule_file_->flush();
      console_.write("press return ");
      read_key_with_echo();
    }
  }

  if (!schedule_file_) return Outcome::file_not_created;
  const bool saved = schedule_file_->close();
  schedule_file_.reset();
  if (!saved) {
    console_.write("cant write amortize.txt\n");
    return Outcome::file_not_written;
  }
  console_.write("Done. The results have been saved in a file named amortize.txt\n");
  return Outcome::done;
}

void Amortizer::write_row() {
  row_.clear();
  append_money_field(row_, state_.payment);
  row_ += "  ";
  append_money_field(row_, state_.interest);
  row_ += "  ";
  append_money_field(row_, state_.principal);
  row_ += "    ";
  append_money_field(row_, state_.balance);
  row_ += "   ";
  row_ += std::to_string(month_number_);
  row_ += '\n';
  console_.write(row_);
  if (schedule_file_) schedule_file_->write(row_);
}

void Amortizer::print_rule() {
  console_.write(rule);
  if (schedule_file_) schedule_file_->write(rule);
}
