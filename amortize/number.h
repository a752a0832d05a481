#ifndef AMORTIZE_NUMBER_H_
#define AMORTIZE_NUMBER_H_

#include <string>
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

// An answer line taken a byte at a time, keeping only what read_number
// needs of it, so that memory stays the same however long the line is:
// blanks before the number and leading zeros are counted, not kept; of the
// digits, the first `kept_digits` significant ones are kept and any nonzero
// one after them as a single digit (a halfway point between two doubles
// has fewer significant digits, so the rounding stays exact); an exponent
// saturates far beyond any figure's range; what follows the number is dropped.
class NumberText {
 public:
  void add(char byte);
  // A text that read_number reads exactly as it would the whole line.
  std::string text() const;

  static constexpr std::size_t kept_digits = 800;

 private:
  enum class Stage { blanks, sign, integer, point, fraction, e, e_sign, exponent, done };
  void add_digit(char digit, bool in_fraction);

  Stage stage_ = Stage::blanks;
  bool negative_ = false;
  bool any_digit_ = false;
  std::string digits_;  // significant digits, no leading zero
  bool dropped_nonzero_ = false;
  // The power of ten of the last digit kept: integer digits dropped count
  // up, fraction digits kept or skipped count down.
  long long scale_ = 0;
  bool exponent_negative_ = false;
  long long exponent_ = 0;
  bool exponent_counts_ = false;  // "1e" and "1e+" have no exponent
};

#endif  // AMORTIZE_NUMBER_H_
