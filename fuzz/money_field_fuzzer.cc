// Any finite single-precision pattern: the money field equals a model that
// takes the exact decimal digits from printf, keeps 12, and rounds as text.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "money.h"

namespace {

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

std::string model(float value) {
  const double magnitude = std::fabs(static_cast<double>(value));
  std::string body;
  if (magnitude == 0) {
    body = "0.00";
  } else {
    // 150 decimals hold every digit of any float exactly.
    char text[256];
    std::snprintf(text, sizeof text, "%.150e", magnitude);
    const char* e_mark = std::strchr(text, 'e');
    int exponent = std::atoi(e_mark + 1);
    const std::string digits =
        (std::string(1, text[0]) + std::string(static_cast<const char*>(text) + 2, e_mark))
            .substr(0, 12);
    if (exponent < 12) {
      // The digits of weight 10^max(exponent,0) down to 10^-3.
      std::string thousandths;
      for (int power = std::max(exponent, 0); power >= -3; --power) {
        const int index = exponent - power;
        thousandths += index >= 0 && index < 12 ? digits[static_cast<std::size_t>(index)] : '0';
      }
      std::string hundredths = thousandths.substr(0, thousandths.size() - 1);
      if (thousandths.back() >= '5') increment(hundredths);
      std::string whole = hundredths.substr(0, hundredths.size() - 2);
      whole.erase(0, whole.find_first_not_of('0'));
      body = whole + "." + hundredths.substr(hundredths.size() - 2);
    } else {
      std::string leading = digits.substr(0, 3);
      if (digits[3] >= '5') increment(leading);
      if (leading.size() == 4) {
        leading = "100";
        ++exponent;
      }
      body = leading.substr(0, 1) + "." + leading.substr(1) + "E" + std::to_string(exponent);
    }
  }
  if (value < 0) body = "-" + body;
  if (body.size() < 8) body.insert(0, 8 - body.size(), ' ');
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != sizeof(float)) return -1;
  float value;
  std::memcpy(&value, data, sizeof value);
  if (!std::isfinite(value)) return -1;
  if (money_field(value) != model(value)) std::abort();
  return 0;
}
