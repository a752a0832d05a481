#include "number.h"

#include <algorithm>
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

namespace {
// Past every double's range, however many digits the line folded.
constexpr long long exponent_limit = 1'000'000'000'000'000;
}  // namespace

void NumberText::add_digit(char digit, bool in_fraction) {
  any_digit_ = true;
  if (digits_.empty() && digit == '0') {
    // A leading zero: only its place counts.
    if (in_fraction) --scale_;
    return;
  }
  if (digits_.size() < kept_digits) {
    digits_ += digit;
    if (in_fraction) --scale_;
    return;
  }
  if (digit != '0') dropped_nonzero_ = true;
  if (!in_fraction) ++scale_;
}

// The states follow read_number's grammar byte for byte.
void NumberText::add(char byte) {
  const bool digit = is_digit(byte);
  switch (stage_) {
    case Stage::blanks:
      if (byte == ' ' || byte == '\t') return;
      if (byte == '+' || byte == '-') {
        negative_ = byte == '-';
        stage_ = Stage::sign;
        return;
      }
      [[fallthrough]];
    case Stage::sign:
    case Stage::integer:
      if (digit) {
        add_digit(byte, false);
        stage_ = Stage::integer;
      } else if (byte == '.') {
        stage_ = Stage::point;
      } else {
        stage_ = stage_ == Stage::integer && (byte == 'e' || byte == 'E') ? Stage::e : Stage::done;
      }
      return;
    case Stage::point:
    case Stage::fraction:
      if (digit) {
        add_digit(byte, true);
        stage_ = Stage::fraction;
      } else {
        stage_ = any_digit_ && (byte == 'e' || byte == 'E') ? Stage::e : Stage::done;
      }
      return;
    case Stage::e:
      if (byte == '+' || byte == '-') {
        exponent_negative_ = byte == '-';
        stage_ = Stage::e_sign;
        return;
      }
      [[fallthrough]];
    case Stage::e_sign:
    case Stage::exponent:
      if (digit) {
        exponent_counts_ = true;
        exponent_ = std::min(exponent_ * 10 + (byte - '0'), exponent_limit);
        stage_ = Stage::exponent;
      } else {
        stage_ = Stage::done;
      }
      return;
    case Stage::done:
      return;
  }
}

std::string NumberText::text() const {
  if (!any_digit_) return "";
  std::string text = negative_ ? "-" : "";
  if (digits_.empty()) return text + "0";
  text += digits_;
  long long power = scale_;
  if (dropped_nonzero_) {
    text += '1';
    --power;
  }
  if (exponent_counts_) power += exponent_negative_ ? -exponent_ : exponent_;
  return text + "e" + std::to_string(power);
}
