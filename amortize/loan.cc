// The loan arithmetic: formulas in double precision from the stored figures,
// every result stored through the store rule before the next formula reads it.

#include <cmath>

#include "amortizer.h"
#include "number.h"

float Amortizer::store(double value) {
  const StoredValue stored = round_to_single(value);
  if (stored.overflow) console_.write("*Overflow*");
  return stored.value;
}

void Amortizer::set_monthly_rate() {
  state_.monthly_rate = store(static_cast<double>(state_.annual_rate) * 0.01 / 12);
}

Outcome Amortizer::compute_payment() {
  console_.write("How many payments ? ");
  const std::optional<float> payment_count = read_numeric_answer();
  if (!payment_count) return Outcome::end_of_input;

  const double rate = state_.monthly_rate;
  const double base = 1 + rate;
  const double exponent = -static_cast<double>(*payment_count);
  // A base of 0 or below has no logarithm; it is taken as 0, so the power is 1.
  const double power = base > 0 ? std::exp(exponent * std::log(base)) : 1;
  // The divisor is tested before the dividend: 0 / 0 is a division by zero too.
  if (rate == 0) {
    console_.write("*Divide by Zero*");
    return Outcome::divide_by_zero;
  }
  const double discount = (1 - power) / rate;
  if (discount == 0) {
    console_.write("*Divide by Zero*");
    return Outcome::divide_by_zero;
  }
  state_.payment = store(state_.loan_amount / discount);
  return Outcome::done;
}

void Amortizer::amortize_month() {
  LoanState& s = state_;
  s.interest = store(static_cast<double>(s.balance) * s.monthly_rate);
  // The month that closes the loan pays what is owed with its interest.
  if (!(s.balance > s.payment)) s.payment = store(static_cast<double>(s.balance) + s.interest);
  s.principal = store(static_cast<double>(s.payment) - s.interest);
  s.balance = store(static_cast<double>(s.balance) - s.principal);
}
