#ifndef AMORTIZE_LOAN_H_
#define AMORTIZE_LOAN_H_

#include <optional>

#include "number.h"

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

// The loan arithmetic: each formula is evaluated in double precision from
// stored figures, and each result is stored through round_to_single before
// the next formula reads it. Nothing here talks to the user: a store that
// meets the overflow rule is reported to the caller, who shows it.

// The monthly-rate rule: the annual rate in percent as a fraction per month.
// It never overflows: even the largest annual rate gives a quotient far
// below the overflow limit.
float monthly_rate_from(float annual_rate);

// The level payment that repays `loan.loan_amount` in `payment_count`
// months at `loan.monthly_rate`. Empty when the formula divides by zero
// (a rate of 0, a count of 0, a rate of -1200 % or below).
std::optional<StoredValue> compute_payment(const LoanState& loan, float payment_count);

struct MonthStep {
  LoanState loan;
  int overflows;  // stores of the step that met the overflow rule
};

// One month of the loan: sets interest, principal and balance, and in the
// month that closes the loan, the payment. Defined here: the schedule's loop
// calls it once a row, and seen whole the step keeps the figures in
// registers instead of copying them through memory.
inline MonthStep amortize_month(const LoanState& loan) {
  LoanState s = loan;
  int overflows = 0;
  const auto store = [&overflows](double value) {
    const StoredValue stored = round_to_single(value);
    overflows += stored.overflow ? 1 : 0;
    return stored.value;
  };
  s.interest = store(static_cast<double>(s.balance) * s.monthly_rate);
  // The month that closes the loan pays what is owed with its interest.
  if (!(s.balance > s.payment)) s.payment = store(static_cast<double>(s.balance) + s.interest);
  s.principal = store(static_cast<double>(s.payment) - s.interest);
  s.balance = store(static_cast<double>(s.balance) - s.principal);
  return {s, overflows};
}

#endif  // AMORTIZE_LOAN_H_
