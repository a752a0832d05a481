#include "number.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

StoredValue round_to_single(double value) {
  const double magnitude = std::fabs(value);
  if (magnitude == 0 || std::isnan(value)) return {0.0f, false};
  // The overflow test looks at the value before rounding.
  if (magnitude >= 0x1p126) return {value < 0 ? -FLT_MAX : FLT_MAX, true};

  // Keep 24 of the 53 significant bits: adding half of the dropped part's
  // weight to the bit pattern rounds half away from zero, and a carry out of
  // the significand moves into the exponent, giving the next power of two.
  constexpr int dropped_bits = 52 - 23;
  constexpr std::uint64_t half = std::uint64_t{1} << (dropped_bits - 1);
  constexpr std::uint64_t kept_mask = ~((std::uint64_t{1} << dropped_bits) - 1);
  const std::uint64_t bits = (std::bit_cast<std::uint64_t>(magnitude) + half) & kept_mask;
  const double rounded = std::bit_cast<double>(bits);

  if (rounded < 0x1p-126) return {0.0f, false};
  // `rounded` has 24 significant bits and a normal exponent: the cast is exact.
  return {static_cast<float>(std::copysign(rounded, value)), false};
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(std::string_view text, std::size_t position) {
  while (position < text.size() && is_digit(text[position])) ++position;
  return position;
}

}  // namespace

double read_number(std::string_view line) {
  std::size_t position = 0;
  while (position < line.size() && (line[position] == ' ' || line[position] == '\t')) ++position;
  const std::size_t start = position;

  if (position < line.size() && (line[position] == '+' || line[position] == '-')) ++position;
  const std::size_t integer_end = skip_digits(line, position);
  bool has_digits = integer_end > position;
  position = integer_end;
  if (position < line.size() && line[position] == '.') {
    const std::size_t fraction_end = skip_digits(line, position + 1);
    if (has_digits || fraction_end > position + 1) {
      has_digits = true;
      position = fraction_end;
    }
  }
  if (!has_digits) return 0;

  // A power of ten counts only with at least one digit: "1e" and "1e+" read as 1.
  if (position < line.size() && (line[position] == 'e' || line[position] == 'E')) {
    std::size_t exponent = position + 1;
    if (exponent < line.size() && (line[exponent] == '+' || line[exponent] == '-')) ++exponent;
    const std::size_t exponent_end = skip_digits(line, exponent);
    if (exponent_end > exponent) position = exponent_end;
  }

  // strtod converts correctly rounded; the text it sees has been matched
  // above, so its wider grammar (hexadecimal, inf, nan) never comes into play.
  const std::string text(line.substr(start, position - start));
  return std::strtod(text.c_str(), nullptr);
}
