// Any bytes as an answer line: the reader's value equals that of a state
// machine over the grammar, its matched text converted with strtod, and so
// does the value of what NumberText keeps of the line.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "number.h"

namespace {

enum class State {
  blanks,
  sign,
  integer,
  point_after_digits,
  point_alone,
  fraction,
  e,
  e_sign,
  exponent,
  stop
};

bool accepting(State state) {
  return state == State::integer || state == State::point_after_digits ||
         state == State::fraction || state == State::exponent;
}

State step(State state, char c) {
  const bool digit = c >= '0' && c <= '9';
  const bool sign = c == '+' || c == '-';
  const bool e = c == 'e' || c == 'E';
  switch (state) {
    case State::blanks:
      if (c == ' ' || c == '\t') return State::blanks;
      if (sign) return State::sign;
      if (digit) return State::integer;
      return c == '.' ? State::point_alone : State::stop;
    case State::sign:
      if (digit) return State::integer;
      return c == '.' ? State::point_alone : State::stop;
    case State::integer:
      if (digit) return State::integer;
      if (c == '.') return State::point_after_digits;
      return e ? State::e : State::stop;
    case State::point_after_digits:
    case State::fraction:
      if (digit) return State::fraction;
      return e ? State::e : State::stop;
    case State::point_alone:
      return digit ? State::fraction : State::stop;
    case State::e:
      if (sign) return State::e_sign;
      return digit ? State::exponent : State::stop;
    case State::e_sign:
    case State::exponent:
      return digit ? State::exponent : State::stop;
    case State::stop:
      break;
  }
  return State::stop;
}

double model(std::string_view line) {
  State state = State::blanks;
  std::size_t begin = 0;
  std::size_t accepted_end = 0;
  for (std::size_t i = 0; i < line.size() && state != State::stop; ++i) {
    state = step(state, line[i]);
    if (state == State::blanks) begin = i + 1;
    if (accepting(state)) accepted_end = i + 1;
  }
  if (accepted_end == 0) return 0;
  const std::string text(line.substr(begin, accepted_end - begin));
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // libFuzzer's copy of the input ends exactly at `size`: reading past the
  // line is caught by AddressSanitizer.
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const double value = read_number(line);
  const double expected = model(line);
  if (std::memcmp(&value, &expected, sizeof value) != 0) std::abort();
  NumberText kept;
  for (const char byte : line) kept.add(byte);
  const double kept_value = read_number(kept.text());
  if (std::memcmp(&kept_value, &expected, sizeof kept_value) != 0) std::abort();
  return 0;
}
