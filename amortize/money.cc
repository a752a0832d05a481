#include "money.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

__extension__ using uint128 = unsigned __int128;

constexpr int field_width = 8;

// A finite float is significand * 2^exponent with a significand below 2^24.
struct BinaryValue {
  std::uint64_t significand;
  int exponent;
};

BinaryValue decompose(float magnitude) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  const std::uint32_t biased = (bits >> 23) & 0xff;
  const std::uint32_t fraction = bits & 0x7fffff;
  if (biased == 0) return {fraction, -149};
  return {fraction | 0x800000, static_cast<int>(biased) - 150};
}

int digit_count(uint128 number) {
  int count = 1;
  while (number >= 10) {
    number /= 10;
    ++count;
  }
  return count;
}

uint128 power_of_ten(int exponent) {
  uint128 result = 1;
  while (exponent-- > 0) result *= 10;
  return result;
}

// The unpadded text of one field; the longest is "-3.40E38".
struct FieldText {
  char data[32];
  std::size_t length = 0;
  FieldText& operator+=(char c) {
    data[length++] = c;
    return *this;
  }
};

void append_decimal(FieldText& out, std::uint64_t number) {
  char digits[20];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (length > 0) out += digits[--length];
}

// Magnitudes below 10^12: every digit down to the third decimal is exact in
// 64 bits, as floor(magnitude * 1000). Only the first 12 digits count, but
// that never cuts a digit here: a single-precision value of 2^24 or more is
// a whole number, so the decimals beyond its 12th digit are all 0 already.
void append_fixed(FieldText& out, float magnitude) {
  const BinaryValue binary = decompose(magnitude);
  std::uint64_t thousandths;
  if (binary.exponent >= 0) {
    thousandths = (binary.significand << binary.exponent) * 1000;
  } else if (binary.exponent > -64) {
    thousandths = (binary.significand * 1000) >> -binary.exponent;
  } else {
    thousandths = 0;
  }

  const std::uint64_t hundredths = thousandths / 10 + (thousandths % 10 >= 5 ? 1 : 0);
  const std::uint64_t whole = hundredths / 100;
  const std::uint64_t cents = hundredths % 100;
  if (whole != 0) append_decimal(out, whole);
  out += '.';
  out += static_cast<char>('0' + cents / 10);
  out += static_cast<char>('0' + cents % 10);
}

// Magnitudes of 10^12 and more are whole numbers below 2^128.
void append_exponent_form(FieldText& out, float magnitude) {
  const BinaryValue binary = decompose(magnitude);
  const uint128 number = static_cast<uint128>(binary.significand) << binary.exponent;
  int exponent = digit_count(number) - 1;
  const auto leading_four = static_cast<std::uint64_t>(number / power_of_ten(exponent - 3));
  std::uint64_t leading_three = leading_four / 10 + (leading_four % 10 >= 5 ? 1 : 0);
  if (leading_three == 1000) {
    leading_three = 100;
    ++exponent;
  }
  out += static_cast<char>('0' + leading_three / 100);
  out += '.';
  out += static_cast<char>('0' + leading_three / 10 % 10);
  out += static_cast<char>('0' + leading_three % 10);
  out += 'E';
  append_decimal(out, static_cast<std::uint64_t>(exponent));
}

}  // namespace

void append_money_field(std::string& out, float value) {
  FieldText body;
  if (value < 0) body += '-';
  const float magnitude = std::fabs(value);
  if (magnitude == 0) {
    body += '0';
    body += '.';
    body += '0';
    body += '0';
  } else if (static_cast<double>(magnitude) < 1e12) {  // 1e12 is exact in double, not in float
    append_fixed(body, magnitude);
  } else {
    append_exponent_form(body, magnitude);
  }
  if (body.length < field_width) out.append(field_width - body.length, ' ');
  out.append(body.data, body.length);
}

std::string money_field(float value) {
  std::string out;
  append_money_field(out, value);
  return out;
}
