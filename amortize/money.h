#ifndef AMORTIZE_MONEY_H_
#define AMORTIZE_MONEY_H_

#include <string>

// Appends `value` as a money field: right-aligned in 8 columns (wider when it
// needs more), two decimals taken from the value's first 12 decimal digits
// (later digits are dropped), rounded half up on the third decimal alone; no
// digit before the point below 1 except for an exact zero (".50", "0.00");
// from 10^12 on, exponent form ("1.50E12").
void append_money_field(std::string& out, float value);

std::string money_field(float value);

#endif  // AMORTIZE_MONEY_H_
