/*
 * Checks the text of money fields against a table of single-precision values, each paired with the
 * whole padded field it must give. The parameterized test runs once per table row, and a separate
 * test covers appending to a string that already holds text. Comparison is exact, so leading
 * blanks, the sign, the missing zero before the point and the exponent form all count.
 */
#include "money.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace {

struct MoneyCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  float value;
  const char* text;
};

class MoneyField : public testing::TestWithParam<MoneyCase> {};

TEST_P(MoneyField, WritesTwoDecimalsInEightColumns) {
  // The left side is a std::string, so contents are compared, not pointers. For 9.9996e12 the
  // leading digits 9999 round to 1000, which becomes 100 with the exponent raised from 12 to 13.
  EXPECT_EQ(money_field(GetParam().value), GetParam().text) << GetParam().value;
}

// Expected texts come from the exact decimal expansion of each single value.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyField,
    testing::Values(MoneyCase{"zero", 0.0f, "    0.00"}, MoneyCase{"half", 0.5f, "     .50"},
                    MoneyCase{"minus_quarter", -0.25f, "    -.25"},
                    MoneyCase{"below_half_a_cent", 0.004f, "     .00"},
                    MoneyCase{"tiny_negative_keeps_sign", -0.0000001f, "    -.00"},
                    MoneyCase{"smallest_subnormal", 0x1p-149f, "     .00"},
                    MoneyCase{"thousands", 1234.5f, " 1234.50"},
                    MoneyCase{"payment_888", 888.4879150390625f, "  888.49"},
                    MoneyCase{"negative_payment", -788.4879150390625f, " -788.49"},
                    // The third decimal alone decides, half up: exact binary ties go up.
                    MoneyCase{"tie_at_an_eighth", 0.125f, "     .13"},
                    MoneyCase{"tie_at_10_125", 10.125f, "   10.13"},
                    MoneyCase{"tie_at_72145_625", 72145.625f, "72145.63"},
                    MoneyCase{"rounds_up_to_a_cent", 0.0075f, "     .01"},
                    MoneyCase{"just_below_half_a_cent", 0.005f, "     .00"},
                    MoneyCase{"binary_just_below_tie", 2.675f, "    2.67"},
                    MoneyCase{"carry_to_one", 0.995f, "    1.00"},
                    MoneyCase{"carry_to_ten", 9.996f, "   10.00"},
                    // Wider than the field: written whole.
                    MoneyCase{"nine_columns", 123456.79f, "123456.79"},
                    MoneyCase{"largest_odd_integer", 16777215.0f, "16777215.00"},
                    MoneyCase{"just_below_10_12", 999999995904.0f, "999999995904.00"},
                    // From 10^12 on, exponent form.
                    MoneyCase{"exponent_form_from_10_12", 1000000061440.0f, " 1.00E12"},
                    MoneyCase{"exponent_1_5e12", 1.5e12f, " 1.50E12"},
                    MoneyCase{"exponent_carry", 9.9996e12f, " 1.00E13"},
                    MoneyCase{"largest", FLT_MAX, " 3.40E38"},
                    MoneyCase{"most_negative", -FLT_MAX, "-3.40E38"}),
    [](const testing::TestParamInfo<MoneyCase>& info) { return std::string(info.param.name); });

TEST(MoneyField, AppendsToRow) {
  std::string row = "x";
  // 15.25 takes five characters, so three blanks bring it to eight. The padding counts the field
  // alone; counting the x already in the row would give two.
  append_money_field(row, 15.25f);
  EXPECT_EQ(row, "x   15.25");
}

}  // namespace
