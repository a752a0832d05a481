#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "amortizer.h"
#include "fake_console_test.h"

namespace {

// A program whose console answers with `input`.
struct Loan {
  explicit Loan(std::string input = "") : console(std::move(input)) {}
  FakeConsole console;
  FakeFileRecord file;
  Amortizer program{console, fake_file_creator(file)};
  LoanState& state() { return program.state(); }

  void set_rate(float annual_rate) {
    state().annual_rate = annual_rate;
    program.set_monthly_rate();
  }
  // The months of the loan until its balance is 0 or below, at most `limit`.
  std::vector<LoanState> months(int limit = 1000) {
    std::vector<LoanState> result;
    state().balance = state().loan_amount;
    while (state().balance > 0 && static_cast<int>(result.size()) < limit) {
      program.amortize_month();
      result.push_back(state());
    }
    return result;
  }
};

// The months of a loan whose payment is worked out from `count_answer`.
std::vector<LoanState> worked_out_months(float amount, float annual_rate,
                                         const char* count_answer) {
  Loan loan(count_answer);
  loan.state().loan_amount = amount;
  loan.set_rate(annual_rate);
  EXPECT_EQ(loan.program.compute_payment(), Outcome::done);
  return loan.months();
}

TEST(MonthlyRate, IsNearestSingleToAnnualRateOver1200) {
  const struct {
    float annual;
    float monthly;
  } cases[] = {{12, 0.0099999998f}, {8.5f, 0.0070833336f}, {7, 0.0058333334f}, {0, 0},
               {1200, 1},           {-12, -0.0099999998f}};
  for (const auto& c : cases) {
    Loan loan;
    loan.set_rate(c.annual);
    EXPECT_EQ(loan.state().monthly_rate, c.monthly) << c.annual;
  }
}

struct PaymentCase {
  float amount;
  float annual_rate;
  const char* count_answer;
  float payment;
};

class ComputePayment : public testing::TestWithParam<PaymentCase> {};

TEST_P(ComputePayment, SetsLevelPayment) {
  const PaymentCase& c = GetParam();
  Loan loan(c.count_answer);
  loan.state().loan_amount = c.amount;
  loan.set_rate(c.annual_rate);
  EXPECT_EQ(loan.program.compute_payment(), Outcome::done);
  EXPECT_EQ(loan.state().payment, c.payment);
  EXPECT_EQ(loan.console.output, "How many payments ? ");
}

INSTANTIATE_TEST_SUITE_P(Cases, ComputePayment,
                         testing::Values(PaymentCase{10000, 12, "12\n", 888.4879150390625f},
                                         PaymentCase{100000, 8.5f, "360\n", 768.9135131835938f},
                                         PaymentCase{10000, 12, "1\n", 10100},
                                         PaymentCase{10000, 12, "12.5\n", 855.0296020507812f},
                                         PaymentCase{10000, 12, "-12\n", -788.4879150390625f},
                                         PaymentCase{10000, 1200, "12\n", 10002.4423828125f},
                                         PaymentCase{10000, 12, "6000\n", 100},
                                         PaymentCase{0, 12, "12\n", 0}));

TEST(ComputePayment, NegativeRateIsComputedLikeAnyOther) {
  Loan loan("12\n");
  loan.state().loan_amount = 10000;
  loan.set_rate(-12);
  EXPECT_EQ(loan.program.compute_payment(), Outcome::done);
  EXPECT_NEAR(loan.state().payment, 780.16, 0.005);
}

TEST(ComputePayment, PaymentBeyondRangeOverflows) {
  Loan loan("1\n");
  loan.state().loan_amount = 8e37f;
  loan.set_rate(120);
  EXPECT_EQ(loan.program.compute_payment(), Outcome::done);
  EXPECT_EQ(loan.state().payment, FLT_MAX);
  EXPECT_EQ(loan.console.output, "How many payments ? *Overflow*");

  // The one month closes the loan; payment, principal and balance overflow.
  loan.console.output.clear();
  const std::vector<LoanState> months = loan.months();
  ASSERT_EQ(months.size(), 1u);
  EXPECT_EQ(months[0].balance, -FLT_MAX);
  EXPECT_EQ(loan.console.output, "*Overflow**Overflow**Overflow*");
}

TEST(ComputePayment, DividesByZero) {
  const struct {
    float annual_rate;
    const char* count_answer;
  } cases[] = {{0, "12\n"},     {12, "0\n"},     {12, "\n"},      {12, "none\n"},
               {-1200, "12\n"}, {-2400, "12\n"}, {1e-40f, "12\n"}};
  for (const auto& c : cases) {
    Loan loan(c.count_answer);
    loan.state().loan_amount = 10000;
    loan.set_rate(c.annual_rate);
    EXPECT_EQ(loan.program.compute_payment(), Outcome::divide_by_zero) << c.annual_rate;
    EXPECT_EQ(loan.console.output, "How many payments ? *Divide by Zero*");
    EXPECT_EQ(loan.state().payment, 0);
  }
}

TEST(ComputePayment, EndOfInputLeavesPaymentUnset) {
  Loan loan("");
  loan.state().loan_amount = 10000;
  loan.set_rate(12);
  EXPECT_EQ(loan.program.compute_payment(), Outcome::end_of_input);
  EXPECT_EQ(loan.state().payment, 0);
}

// The worked loans, walked month by month from the computed payment.
TEST(AmortizeMonth, TwelveMonthsAt12PercentEndJustBelowZero) {
  const std::vector<LoanState> months = worked_out_months(10000, 12, "12\n");
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months[10].balance, 879.6905517578125f);
  EXPECT_EQ(months[11].interest, 8.796905517578125f);
  EXPECT_EQ(months[11].payment, 888.4874877929688f);
  EXPECT_EQ(months[11].principal, 879.6906127929688f);
  EXPECT_EQ(months[11].balance, -0x1p-14f);
}

TEST(AmortizeMonth, ThirtyYearsAt8Point5Percent) {
  const std::vector<LoanState> months = worked_out_months(100000, 8.5f, "360\n");
  ASSERT_EQ(months.size(), 360u);
  EXPECT_EQ(months.back().payment, 769.0137329101562f);
  EXPECT_EQ(months.back().interest, 5.408867835998535f);
  EXPECT_EQ(months.back().balance, 0);
}

TEST(AmortizeMonth, RemaindersBelowACentTakeFiveMoreMonths) {
  const std::vector<LoanState> months = worked_out_months(100000, 8.5f, "60\n");
  ASSERT_EQ(months.size(), 65u);
  EXPECT_EQ(months[59].payment, 2051.66064453125f);
  EXPECT_EQ(months[59].balance, 0x1p-13f);
  EXPECT_EQ(months[64].balance, 0);
  EXPECT_FALSE(std::signbit(months[64].balance));
}

TEST(AmortizeMonth, FractionalCountAddsAShortLastMonth) {
  const std::vector<LoanState> months = worked_out_months(10000, 12, "12.5\n");
  ASSERT_EQ(months.size(), 13u);
  EXPECT_EQ(months.back().payment, 428.578857421875f);
}

struct GivenPaymentCase {
  float amount;
  float annual_rate;
  float payment;
  std::size_t month_count;
  LoanState last;  // payment, interest, principal and balance are checked
};

class GivenPayment : public testing::TestWithParam<GivenPaymentCase> {};

TEST_P(GivenPayment, LastMonthPaysWhatIsOwedWithItsInterest) {
  const GivenPaymentCase& c = GetParam();
  Loan loan;
  loan.state().loan_amount = c.amount;
  loan.set_rate(c.annual_rate);
  loan.state().payment = c.payment;
  const std::vector<LoanState> months = loan.months();
  ASSERT_EQ(months.size(), c.month_count);
  EXPECT_EQ(months.back().payment, c.last.payment);
  EXPECT_EQ(months.back().interest, c.last.interest);
  EXPECT_EQ(months.back().principal, c.last.principal);
  EXPECT_EQ(months.back().balance, c.last.balance);
}

LoanState last_month(float payment, float interest, float principal, float balance) {
  LoanState state;
  state.payment = payment;
  state.interest = interest;
  state.principal = principal;
  state.balance = balance;
  return state;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GivenPayment,
    testing::Values(
        GivenPaymentCase{5000, 7, 100, 60,
                         last_month(28.83642578125f, 0.16723693907260895f, 28.669189453125f, 0)},
        GivenPaymentCase{1000, 0, 150, 7, last_month(100, 0, 100, 0)},
        GivenPaymentCase{10000, 12, 10000, 1, last_month(10100, 100, 10000, 0)},
        // 1200 % a year is a monthly rate of exactly 1.
        GivenPaymentCase{10000, 1200, 10002.4423828125f, 1, last_month(20000, 10000, 10000, 0)}));

}  // namespace
