/*
 * Checks the monthly rate, the payment formula and the monthly step, nearly everywhere against
 * exact float values. loan_of builds a loan, compute_payment or the case supplies its payment, and
 * months feeds each step's result into the next until nothing is owed. Because every step starts
 * from rounded figures, a change in the rounding or in the order of the stores shows up in the
 * last month's values.
 */
#include "loan.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "loan_of_test.h"

namespace {

// The months of the loan until its balance is 0 or below, at most `limit`.
std::vector<LoanState> months(LoanState loan, std::size_t limit = 1000) {
  std::vector<LoanState> result;
  // loan_of leaves the balance at 0, and without this the loop would not run at all.
  loan.balance = loan.loan_amount;
  // The limit stops a loan whose payment does not exceed its interest, as its balance would never
  // fall to 0.
  while (loan.balance > 0 && result.size() < limit) {
    const MonthStep step = amortize_month(loan);
    EXPECT_EQ(step.overflows, 0) << "month " << result.size() + 1;
    loan = step.loan;
    // The state is kept after the step, so index 0 is the first month and back() is the month that
    // closed the loan.
    result.push_back(loan);
  }
  return result;
}

// The months of a loan whose payment is worked out from `payment_count`.
std::vector<LoanState> worked_out_months(float amount, float annual_rate, float payment_count) {
  LoanState loan = loan_of(amount, annual_rate);
  const std::optional<StoredValue> payment = compute_payment(loan, payment_count);
  EXPECT_TRUE(payment && !payment->overflow);
  // EXPECT_TRUE reports a failure but lets the function go on, so an empty payment has to be
  // caught before it is read.
  if (!payment) return {};
  loan.payment = payment->value;
  return months(loan);
}

// 1e-40 / 1200 is about 8e-44, which a subnormal float could hold; the expected 0 shows that the
// store turns so small a result into 0. FLT_MAX / 1200 is about 2.8e35 and is stored without
// overflow.
TEST(MonthlyRate, IsNearestSingleToAnnualRateOver1200) {
  const struct {
    float annual;
    float monthly;
  } cases[] = {
      {12, 0.0099999998f}, {8.5f, 0.0070833336f}, {7, 0.0058333334f}, {0, 0},
      {1200, 1},           {-12, -0.0099999998f}, {1e-40f, 0},        {FLT_MAX, FLT_MAX / 1200}};
  for (const auto& c : cases) EXPECT_EQ(monthly_rate_from(c.annual), c.monthly) << c.annual;
}

struct PaymentCase {
  // The name becomes part of the test's name, so it must be unique in its list and use only
  // letters, digits and underscores.
  const char* name;
  float amount;
  float annual_rate;
  float payment_count;
  float payment;
};

class ComputePayment : public testing::TestWithParam<PaymentCase> {};

TEST_P(ComputePayment, IsTheLevelPayment) {
  const PaymentCase& c = GetParam();
  const std::optional<StoredValue> payment =
      compute_payment(loan_of(c.amount, c.annual_rate), c.payment_count);
  ASSERT_TRUE(payment);
  EXPECT_EQ(payment->value, c.payment);
  EXPECT_FALSE(payment->overflow);
}

// With one payment the discount is 1 / 1.01, which gives 10100. At a monthly rate of 1 the power
// is 2^-12, so the payment is 10000 / (1 - 1/4096). Over 6000 months the power is too small to
// change 1 - power, and the payment is the bare interest, 10000 * 0.01 = 100. A negative count
// makes the power greater than 1 and the payment negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputePayment,
    testing::Values(PaymentCase{"one_year_at_12", 10000, 12, 12, 888.4879150390625f},
                    PaymentCase{"thirty_years_at_8_5", 100000, 8.5f, 360, 768.9135131835938f},
                    PaymentCase{"one_payment", 10000, 12, 1, 10100},
                    PaymentCase{"fractional_count", 10000, 12, 12.5f, 855.0296020507812f},
                    PaymentCase{"negative_count", 10000, 12, -12, -788.4879150390625f},
                    PaymentCase{"monthly_rate_of_one", 10000, 1200, 12, 10002.4423828125f},
                    PaymentCase{"interest_only", 10000, 12, 6000, 100},
                    PaymentCase{"no_amount", 0, 12, 12, 0}),
    [](const testing::TestParamInfo<PaymentCase>& info) { return std::string(info.param.name); });

TEST(ComputePayment, NegativeRateIsComputedLikeAnyOther) {
  // The base is 0.99 and the power 0.99^-12, about 1.1282. Dividend and rate are both negative, so
  // the discount is positive, about 12.818.
  const std::optional<StoredValue> payment = compute_payment(loan_of(10000, -12), 12);
  ASSERT_TRUE(payment);
  EXPECT_NEAR(payment->value, 780.16, 0.005);
}

TEST(ComputePayment, PaymentBeyondRangeOverflows) {
  LoanState loan = loan_of(8e37f, 120);
  const std::optional<StoredValue> payment = compute_payment(loan, 1);
  ASSERT_TRUE(payment);
  EXPECT_EQ(payment->value, FLT_MAX);
  EXPECT_TRUE(payment->overflow);

  // The one month closes the loan; payment, principal and balance overflow.
  loan.payment = payment->value;
  loan.balance = loan.loan_amount;
  const MonthStep step = amortize_month(loan);
  // The interest, 8e36, is stored normally. The payment, 8.8e37, becomes FLT_MAX; the principal,
  // FLT_MAX - 8e36, is still beyond the limit; and the balance, 8e37 - FLT_MAX, is about -2.6e38
  // and becomes -FLT_MAX.
  EXPECT_EQ(step.overflows, 3);
  EXPECT_EQ(step.loan.payment, FLT_MAX);
  EXPECT_EQ(step.loan.principal, FLT_MAX);
  EXPECT_EQ(step.loan.balance, -FLT_MAX);
}

TEST(ComputePayment, DividesByZero) {
  // A rate of -1200 makes the base 0 and -2400 makes it -1; the power is then taken as 1, so the
  // discount is 0. The rate 1e-40 is already 0 once stored as a monthly rate.
  const struct {
    float annual_rate;
    float payment_count;
  } cases[] = {{0, 12}, {12, 0}, {-1200, 12}, {-2400, 12}, {1e-40f, 12}};
  for (const auto& c : cases) {
    EXPECT_EQ(compute_payment(loan_of(10000, c.annual_rate), c.payment_count), std::nullopt)
        << c.annual_rate << " " << c.payment_count;
  }
  // Zero divided by zero is a division by zero too.
  EXPECT_EQ(compute_payment(loan_of(0, 12), 0), std::nullopt);
}

// The worked loans, walked month by month from the computed payment.
TEST(AmortizeMonth, TwelveMonthsAt12PercentEndJustBelowZero) {
  const std::vector<LoanState> months = worked_out_months(10000, 12, 12);
  ASSERT_EQ(months.size(), 12u);
  // Index 10 is the eleventh month. Its balance is not above the level payment, so the twelfth
  // month pays balance plus interest. Rounding that sum to a float makes the principal 2^-14
  // larger than the balance, which ends just below 0 and stops the loop.
  EXPECT_EQ(months[10].balance, 879.6905517578125f);
  EXPECT_EQ(months[11].interest, 8.796905517578125f);
  EXPECT_EQ(months[11].payment, 888.4874877929688f);
  EXPECT_EQ(months[11].principal, 879.6906127929688f);
  EXPECT_EQ(months[11].balance, -0x1p-14f);
}

TEST(AmortizeMonth, ThirtyYearsAt8Point5Percent) {
  const std::vector<LoanState> months = worked_out_months(100000, 8.5f, 360);
  ASSERT_EQ(months.size(), 360u);
  // The closing payment is about ten cents above the level 768.91, because it clears what rounding
  // left over in the earlier months.
  EXPECT_EQ(months.back().payment, 769.0137329101562f);
  EXPECT_EQ(months.back().interest, 5.408867835998535f);
  EXPECT_EQ(months.back().balance, 0);
}

TEST(AmortizeMonth, RemaindersBelowACentTakeFiveMoreMonths) {
  const std::vector<LoanState> months = worked_out_months(100000, 8.5f, 60);
  ASSERT_EQ(months.size(), 65u);
  EXPECT_EQ(months[59].payment, 2051.66064453125f);
  // Month 60 already pays balance plus interest, but the rounded payment leaves 2^-13, about
  // 0.0001. That is still above 0, so the loop goes on until a month ends at exactly 0.
  EXPECT_EQ(months[59].balance, 0x1p-13f);
  EXPECT_EQ(months[64].balance, 0);
  // EXPECT_EQ treats -0 and 0 as equal, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(months[64].balance));
}

TEST(AmortizeMonth, FractionalCountAddsAShortLastMonth) {
  const std::vector<LoanState> months = worked_out_months(10000, 12, 12.5f);
  ASSERT_EQ(months.size(), 13u);
  // Twelve level payments of 855.03 leave about half a payment for the thirteenth month.
  EXPECT_EQ(months.back().payment, 428.578857421875f);
}

struct GivenPaymentCase {
  const char* name;
  float amount;
  float annual_rate;
  float payment;
  std::size_t month_count;
  LoanState last;  // payment, interest, principal and balance are checked
};

class GivenPayment : public testing::TestWithParam<GivenPaymentCase> {};

TEST_P(GivenPayment, LastMonthPaysWhatIsOwedWithItsInterest) {
  const GivenPaymentCase& c = GetParam();
  // The local variable hides the function of the same name, so the call needs the :: in front.
  const std::vector<LoanState> months = ::months(loan_of(c.amount, c.annual_rate, c.payment));
  ASSERT_EQ(months.size(), c.month_count);
  EXPECT_EQ(months.back().payment, c.last.payment);
  EXPECT_EQ(months.back().interest, c.last.interest);
  EXPECT_EQ(months.back().principal, c.last.principal);
  EXPECT_EQ(months.back().balance, c.last.balance);
}

// Fields not set here stay 0 and are not compared.
LoanState last_month(float payment, float interest, float principal, float balance) {
  LoanState state;
  state.payment = payment;
  state.interest = interest;
  state.principal = principal;
  state.balance = balance;
  return state;
}

// Without interest, six payments of 150 leave 100 for the seventh month. A payment equal to the
// amount closes the loan at once, since the balance is not greater than it, and the month costs
// 10000 + 100 = 10100, more than the payment given.
INSTANTIATE_TEST_SUITE_P(
    Cases, GivenPayment,
    testing::Values(GivenPaymentCase{"five_years_at_7", 5000, 7, 100, 60,
                                     last_month(28.83642578125f, 0.16723693907260895f,
                                                28.669189453125f, 0)},
                    GivenPaymentCase{"no_interest", 1000, 0, 150, 7, last_month(100, 0, 100, 0)},
                    GivenPaymentCase{"payment_equal_to_amount", 10000, 12, 10000, 1,
                                     last_month(10100, 100, 10000, 0)},
                    // 1200 % a year is a monthly rate of exactly 1.
                    GivenPaymentCase{"monthly_rate_of_one", 10000, 1200, 10002.4423828125f, 1,
                                     last_month(20000, 10000, 10000, 0)}),
    [](const testing::TestParamInfo<GivenPaymentCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
