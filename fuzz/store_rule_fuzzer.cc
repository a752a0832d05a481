// Any 64-bit pattern as a double: the store rule equals a model that rounds
// the 53-bit significand from frexp with integer operations.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "number.h"

namespace {

StoredValue model(double value) {
  if (std::isnan(value) || value == 0) return {0.0f, false};
  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  // From 2^126 up the result saturates at FLT_MAX and reports overflow, though a float reaches
  // nearly 2^128.
  if (magnitude >= 0x1p126) return {negative ? -FLT_MAX : FLT_MAX, true};
  int exponent;
  const double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  std::uint64_t kept = significand >> 29;
  // Dropping 29 of the 53 bits leaves 24, and an exact half rounds away from zero: 1 + 2^-24 has
  // significand 2^52 + 2^28, so kept goes from 2^23 to 2^23 + 1, giving 1 + 2^-23.
  if ((significand & ((std::uint64_t{1} << 29) - 1)) >= (std::uint64_t{1} << 28)) ++kept;
  const double rounded = std::ldexp(static_cast<double>(kept), exponent - 24);
  // Tested after rounding, so a value just below 2^-126 that rounds up to it is kept; smaller ones
  // become positive zero, even if negative.
  if (rounded < 0x1p-126) return {0.0f, false};
  return {static_cast<float>(negative ? -rounded : rounded), false};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != sizeof(double)) return -1;
  double value;
  std::memcpy(&value, data, sizeof value);
  const StoredValue stored = round_to_single(value);
  const StoredValue expected = model(value);
  // Compared as bytes, so that 0 and -0 differ.
  if (std::memcmp(&stored.value, &expected.value, sizeof(float)) != 0 ||
      stored.overflow != expected.overflow) {
    std::abort();
  }
  return 0;
}
