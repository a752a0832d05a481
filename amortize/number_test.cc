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
  EXPECT_EQ(std::signbit(stored.value), std::signbit(c.expected)) << "no field holds -0";
  EXPECT_EQ(stored.overflow, c.overflow);
}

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
  const char* line;
  double expected;
};

class NumberReader : public testing::TestWithParam<ReadCase> {};

TEST_P(NumberReader, TakesLeadingDecimalNumber) {
  const ReadCase& c = GetParam();
  const double value = read_number(c.line);
  EXPECT_EQ(value, c.expected) << '"' << c.line << '"';
  EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << '"' << c.line << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberReader,
    testing::Values(ReadCase{"1500.50", 1500.5}, ReadCase{"1,500", 1}, ReadCase{"$1500", 0},
                    ReadCase{"1.5e3", 1500}, ReadCase{"  \t-200", -200}, ReadCase{"", 0},
                    ReadCase{"+7 dollars", 7}, ReadCase{".5", 0.5}, ReadCase{"-.25", -0.25},
                    ReadCase{"5.", 5}, ReadCase{"5.e1", 50}, ReadCase{".", 0}, ReadCase{"-", 0},
                    ReadCase{"+-5", 0}, ReadCase{"1e", 1}, ReadCase{"1e+", 1},
                    ReadCase{"2E-2x", 0.02}, ReadCase{"12 34", 12}, ReadCase{"0x10", 0},
                    ReadCase{"inf", 0}, ReadCase{"nan", 0}, ReadCase{"\f5", 0}, ReadCase{"\n5", 0},
                    ReadCase{"-0", -0.0},
                    ReadCase{"1234567890123456789012345678901234567890", 1.2345678901234568e39},
                    ReadCase{"1e999999", std::numeric_limits<double>::infinity()},
                    ReadCase{"-1e-999999", -0.0}));

TEST(NumberReader, StopsAtEmbeddedNul) {
  EXPECT_EQ(read_number(std::string_view("12\0"
                                         "34",
                                         5)),
            12);
}

}  // namespace
