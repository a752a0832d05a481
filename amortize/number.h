#ifndef AMORTIZE_NUMBER_H_
#define AMORTIZE_NUMBER_H_

#include <string_view>

// Every figure of the loan is held in single precision and computed in
// double precision; a result enters its field only through this store rule.
struct StoredValue {
  float value;
  // The result was 2^126 or more in magnitude: the caller shows "*Overflow*".
  bool overflow;
};

// Nearest single-precision value, halfway cases away from zero (a plain cast
// rounds them to even, which changes printed cents); magnitudes below 2^-126
// become +0, magnitudes of 2^126 or more become the largest finite value of
// the same sign with `overflow` set. Zero of either sign and NaN give +0.
StoredValue round_to_single(double value);

// The value of the decimal number that begins `line` after blanks and tabs:
// sign, digits, an optional fraction, an optional power of ten. Hexadecimal,
// "inf" and "nan" are not numbers here. 0 when the line holds no number.
double read_number(std::string_view line);

#endif  // AMORTIZE_NUMBER_H_
