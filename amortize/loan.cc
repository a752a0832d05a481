#include "loan.h"

#include <cmath>

float monthly_rate_from(float annual_rate) {
  return round_to_single(static_cast<double>(annual_rate) * 0.01 / 12).value;
}

std::optional<StoredValue> compute_payment(const LoanState& loan, float payment_count) {
  const double rate = loan.monthly_rate;
  const double base = 1 + rate;
  const double exponent = -static_cast<double>(payment_count);
  // A base of 0 or below has no logarithm; it is taken as 0, so the power is 1.
  const double power = base > 0 ? std::exp(exponent * std::log(base)) : 1;
  // The divisor is tested before the dividend: 0 / 0 is a division by zero too.
  if (rate == 0) return std::nullopt;
  const double discount = (1 - power) / rate;
  if (discount == 0) return std::nullopt;
  return round_to_single(loan.loan_amount / discount);
}
