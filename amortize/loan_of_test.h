#ifndef AMORTIZE_LOAN_OF_TEST_H_
#define AMORTIZE_LOAN_OF_TEST_H_

#include "loan.h"

// A loan as the dialogue leaves it: amount, rates and payment.
inline LoanState loan_of(float amount, float annual_rate, float payment = 0) {
  LoanState loan;
  loan.loan_amount = amount;
  loan.annual_rate = annual_rate;
  loan.monthly_rate = monthly_rate_from(annual_rate);
  loan.payment = payment;
  return loan;
}

#endif  // AMORTIZE_LOAN_OF_TEST_H_
