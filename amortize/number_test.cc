/*
 * Checks the two ways a number enters the program: rounding a double to a stored single, and
 * reading a decimal number from an answer line. Each reading case goes through read_number twice,
 * once with the line itself and once with the short text NumberText keeps of it, and both must
 * give the same value and sign. Very long lines are tested only through NumberText, with a bound
 * on the length kept. A last test covers a NUL inside the line.
 */
#include "number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct StoreCase {
  const char* name;
  double value;
  float expected;
  bool overflow;
};

class StoreRule : public testing::TestWithParam<StoreCase> {};

TEST_P(StoreRule, StoresNearestSingleHalfwayAwayFromZero) {
  const StoreCase& c = GetParam();
  const StoredValue stored = round_to_single(c.value);
  EXPECT_EQ(stored.value, c.expected);
  // EXPECT_EQ takes -0 and +0 as equal, so the sign needs its own check: -1e-40 must be stored as
  // +0.
  EXPECT_EQ(std::signbit(stored.value), std::signbit(c.expected)) << "no field holds -0";
  EXPECT_EQ(stored.overflow, c.overflow);
}

// The edge cases sit one step to either side of a limit. Just below 2^-126, values of 24 bits lie
// 2^-150 apart: 2^-126 - 2^-151 is a tie and goes up to 2^-126, while 2^-126 - 2^-150 is already
// such a value, stays too small and becomes 0. 2^126 - 2^73 is the largest double below 2^126; it
// rounds up to 2^126 without the overflow flag, because the limit is tested before rounding.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreRule,
    testing::Values(
        StoreCase{"zero", 0.0, 0.0f, false}, StoreCase{"minus_zero", -0.0, 0.0f, false},
        StoreCase{"exact", 0.5, 0.5f, false}, StoreCase{"nearest", 0.1, 0.1f, false},
        // A cast would round these ties to the even neighbour, 1.
        StoreCase{"tie_goes_up", 1 + 0x1p-24, 1 + 0x1p-23f, false},
        StoreCase{"negative_tie_goes_down", -(1 + 0x1p-24), -(1 + 0x1p-23f), false},
        StoreCase{"just_below_tie", 1 + 0x1p-24 - 0x1p-52, 1.0f, false},
        StoreCase{"tie_at_888", 888.4879150390625 + 0x1p-15, 888.4879150390625f + 0x1p-14f, false},
        StoreCase{"carry_to_next_power", 2 - 0x1p-25, 2.0f, false},
        StoreCase{"smallest_normal", 0x1p-126, 0x1p-126f, false},
        StoreCase{"rounds_up_to_smallest_normal", 0x1p-126 - 0x1p-151, 0x1p-126f, false},
        StoreCase{"just_below_smallest_normal", 0x1p-126 - 0x1p-150, 0.0f, false},
        StoreCase{"subnormal_flushes", -1e-40, 0.0f, false},
        StoreCase{"double_subnormal_flushes", 5e-324, 0.0f, false},
        StoreCase{"below_overflow_rounds_up_silently", 0x1p126 - 0x1p73, 0x1p126f, false},
        StoreCase{"overflow_at_2_126", 0x1p126, FLT_MAX, true},
        StoreCase{"negative_overflow", -0x1p126, -FLT_MAX, true},
        StoreCase{"infinity_overflows", std::numeric_limits<double>::infinity(), FLT_MAX, true},
        StoreCase{"nan_stores_zero", std::numeric_limits<double>::quiet_NaN(), 0.0f, false}),
    [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

struct ReadCase {
  const char* name;
  // Ends at its first NUL when turned into a string_view, so a line with a NUL inside cannot be a
  // row of this table.
  const char* line;
  double expected;
};

// What NumberText keeps of `line`, taken a byte at a time.
std::string kept_of(std::string_view line) {
  // A new object for each line: once the number has ended, NumberText ignores every further byte,
  // so a second line would be lost.
  NumberText kept;
  for (const char byte : line) kept.add(byte);
  return kept.text();
}

class NumberReader : public testing::TestWithParam<ReadCase> {};

TEST_P(NumberReader, TakesLeadingDecimalNumber) {
  const ReadCase& c = GetParam();
  const double value = read_number(c.line);
  EXPECT_EQ(value, c.expected) << '"' << c.line << '"';
  // Tells -0 from 0, which compare equal: "-0" and "-1e-999999" keep their minus, but "-" alone
  // holds no digit and reads as +0.
  EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << '"' << c.line << '"';
  // The same from the little a long line's reader keeps of it.
  const double kept = read_number(kept_of(c.line));
  // The kept text is usually written differently from the line: "1500.50" becomes "150050e-2", and
  // "$1500" becomes an empty text, which reads as 0.
  EXPECT_EQ(kept, c.expected) << '"' << c.line << '"';
  EXPECT_EQ(std::signbit(kept), std::signbit(c.expected)) << '"' << c.line << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberReader,
    testing::Values(
        ReadCase{"decimals", "1500.50", 1500.5}, ReadCase{"comma_ends_number", "1,500", 1},
        ReadCase{"dollar_sign_is_no_number", "$1500", 0}, ReadCase{"power_of_ten", "1.5e3", 1500},
        ReadCase{"blanks_and_sign", "  \t-200", -200}, ReadCase{"empty", "", 0},
        ReadCase{"plus_sign_then_words", "+7 dollars", 7}, ReadCase{"point_first", ".5", 0.5},
        ReadCase{"minus_point", "-.25", -0.25}, ReadCase{"point_last", "5.", 5},
        ReadCase{"point_then_power", "5.e1", 50}, ReadCase{"lone_point", ".", 0},
        ReadCase{"lone_minus", "-", 0}, ReadCase{"two_signs", "+-5", 0},
        ReadCase{"e_without_digits", "1e", 1}, ReadCase{"e_sign_without_digits", "1e+", 1},
        ReadCase{"negative_power", "2E-2x", 0.02}, ReadCase{"blank_ends_number", "12 34", 12},
        ReadCase{"no_hexadecimal", "0x10", 0}, ReadCase{"no_inf", "inf", 0},
        ReadCase{"no_nan", "nan", 0}, ReadCase{"form_feed_is_no_blank", "\f5", 0},
        ReadCase{"line_feed_is_no_blank", "\n5", 0}, ReadCase{"minus_zero", "-0", -0.0},
        ReadCase{"forty_digits", "1234567890123456789012345678901234567890", 1.2345678901234568e39},
        ReadCase{"beyond_double", "1e999999", std::numeric_limits<double>::infinity()},
        ReadCase{"below_double", "-1e-999999", -0.0}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Lines far longer than what is kept of them: the value is that of the
// whole line, and what is kept stays small. (Handed a whole line of 100 kB,
// the Windows runtime's strtod reads some of these wrongly; what is kept is
// short enough for it.)
TEST(NumberText, LongLinesKeepTheirValueInLittleSpace) {
  // Far more zeros than the 800 digits kept. After "0." each one only lowers the power by one, so
  // with "25e100002" behind them the power is -100000 - 2 + 100002 = 0 and the kept text is
  // "25e0".
  const std::string zeros(100000, '0');
  const std::string thousand_zeros(1000, '0');
  const struct {
    const char* name;
    std::string line;
    double expected;
  } cases[] = {
      {"blanks before", std::string(100000, ' ') + "\t5", 5},
      {"leading zeros", zeros + "12.5", 12.5},
      {"zeros after the point, then a power", std::string("0.") + zeros + "25e100002", 25},
      {"digits past those kept, then a power", std::string("1") + std::string(5000, '0') + "e-5000",
       1},
      {"integer past any double", std::string("1") + std::string(400, '0'),
       std::numeric_limits<double>::infinity()},
      // 2^53 + 1 lies halfway between two doubles: a nonzero digit a
      // thousand places on tips it up, and without one it goes to the even.
      {"late digit past halfway", std::string("9007199254740993") + thousand_zeros + "1e-1001",
       9007199254740994.0},
      {"halfway exactly", std::string("9007199254740993") + thousand_zeros + "e-1000",
       9007199254740992.0},
      {"exponent of many digits", std::string("3e") + zeros + "2", 300},
      {"exponent beyond any count", std::string("0.") + zeros + "1e99999999999999999999",
       std::numeric_limits<double>::infinity()},
      {"rest of the line", std::string("7") + std::string(1 << 20, 'x'), 7},
      {"minus and zeros", std::string("-") + zeros, -0.0},
  };
  for (const auto& c : cases) {
    const std::string kept = kept_of(c.line);
    const double value = read_number(kept);
    // For the late digit past halfway, 800 of the 1017 digits are kept and 217 dropped, the last
    // of them a 1. That 1 is put back right after the kept digits, giving the power 217 - 1 - 1001
    // = -785: still just above the halfway point, so it rounds up. The message gives the case's
    // name, as the line itself may be a megabyte long.
    EXPECT_EQ(value, c.expected) << c.name;
    EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << c.name;
    // The 24 extra characters leave room for a minus sign, the 1 standing for dropped nonzero
    // digits, the e, and a signed power, whose exponent part stops growing at 10^15.
    EXPECT_LE(kept.size(), NumberText::kept_digits + 24) << c.name;
  }
}

TEST(NumberReader, StopsAtEmbeddedNul) {
  // The literal is in two pieces because \034 would be read as a single octal escape. The length 5
  // is given explicitly, since a length found by searching for the NUL would stop at 2 and the
  // test would never reach it.
  EXPECT_EQ(read_number(std::string_view("12\0"
                                         "34",
                                         5)),
            12);
}

}  // namespace
