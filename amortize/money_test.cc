#include "money.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

struct MoneyCase {
  float value;
  const char* text;
};

class MoneyField : public testing::TestWithParam<MoneyCase> {};

TEST_P(MoneyField, WritesTwoDecimalsInEightColumns) {
  EXPECT_EQ(money_field(GetParam().value), GetParam().text) << GetParam().value;
}

// Expected texts come from the exact decimal expansion of each single value.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyField,
    testing::Values(MoneyCase{0.0f, "    0.00"}, MoneyCase{0.5f, "     .50"},
                    MoneyCase{-0.25f, "    -.25"}, MoneyCase{0.004f, "     .00"},
                    MoneyCase{-0.0000001f, "    -.00"}, MoneyCase{0x1p-149f, "     .00"},
                    MoneyCase{1234.5f, " 1234.50"}, MoneyCase{888.4879150390625f, "  888.49"},
                    MoneyCase{-788.4879150390625f, " -788.49"},
                    // The third decimal alone decides, half up: exact binary ties go up.
                    MoneyCase{0.125f, "     .13"}, MoneyCase{10.125f, "   10.13"},
                    MoneyCase{72145.625f, "72145.63"}, MoneyCase{0.0075f, "     .01"},
                    MoneyCase{0.005f, "     .00"}, MoneyCase{2.675f, "    2.67"},
                    MoneyCase{0.995f, "    1.00"}, MoneyCase{9.996f, "   10.00"},
                    // Wider than the field: written whole.
                    MoneyCase{123456.79f, "123456.79"}, MoneyCase{16777215.0f, "16777215.00"},
                    MoneyCase{999999995904.0f, "999999995904.00"},
                    // From 10^12 on, exponent form.
                    MoneyCase{1000000061440.0f, " 1.00E12"}, MoneyCase{1.5e12f, " 1.50E12"},
                    MoneyCase{9.9996e12f, " 1.00E13"}, MoneyCase{FLT_MAX, " 3.40E38"},
                    MoneyCase{-FLT_MAX, "-3.40E38"}));

TEST(MoneyField, AppendsToRow) {
  std::string row = "x";
  append_money_field(row, 15.25f);
  EXPECT_EQ(row, "x   15.25");
}

}  // namespace
