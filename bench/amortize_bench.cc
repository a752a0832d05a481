// The schedule's hot path: the month step and its row of four money fields.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "loan.h"
#include "money.h"
#include "schedule.h"

namespace {

// Takes every text and answers every pause with Enter.
class DiscardingConsole : public Console {
 public:
  void write(std::string_view text) override { bytes += text.size(); }
  std::optional<unsigned char> read_key() override { return '\n'; }
  std::optional<unsigned char> read_line_byte() override { return '\n'; }
  bool flush() override { return true; }
  std::size_t bytes = 0;
};

class DiscardingFile : public OutputFile {
 public:
  void write(std::string_view) override {}
  bool flush() override { return true; }
  int close() override { return 0; }
};

void BM_MoneyField(benchmark::State& state) {
  const float values[] = {888.4879150390625f, 0.151f, 999970.0f, -0.00006103515625f, 1234.5f, 0.0f,
                          72145.625f,         3.4e38f};
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const float value : values) append_money_field(out, value);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(values)));
}
BENCHMARK(BM_MoneyField);

// The month step alone: 100000 at 8.5 % over 360 months, again and again.
void BM_AmortizeMonth(benchmark::State& state) {
  LoanState start;
  start.loan_amount = 100000;
  start.balance = start.loan_amount;
  start.monthly_rate = monthly_rate_from(8.5f);
  start.payment = 768.9135131835938f;
  LoanState loan = start;
  for (auto _ : state) {
    loan = amortize_month(loan).loan;
    if (!(loan.balance > 0)) loan = start;
    benchmark::DoNotOptimize(loan);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AmortizeMonth);

// Whole schedules of one loan, the file discarded; items are months.
void run_schedules(benchmark::State& state, float amount, float annual_rate, float payment) {
  DiscardingConsole console;
  const FileCreator discard = [](const char*) {
    return CreatedFile{std::make_unique<DiscardingFile>()};
  };
  LoanState loan;
  loan.loan_amount = amount;
  loan.annual_rate = annual_rate;
  loan.monthly_rate = monthly_rate_from(annual_rate);
  loan.payment = payment;
  long months = 0;
  for (auto _ : state) months += print_schedule(console, discard, loan).month_number;
  state.SetItemsProcessed(months);
  state.counters["bytes_per_month"] =
      benchmark::Counter(static_cast<double>(console.bytes) / static_cast<double>(months));
}

// 1000000 at no interest, 30 a month: 33334 months, rows and rules.
void BM_ScheduleMonths(benchmark::State& state) { run_schedules(state, 1000000, 0, 30); }
BENCHMARK(BM_ScheduleMonths)->Unit(benchmark::kMillisecond);

// A loan with interest: 100000 at 8.5 % over 360 months.
void BM_ScheduleWithInterest(benchmark::State& state) {
  run_schedules(state, 100000, 8.5f, 768.9135131835938f);
}
BENCHMARK(BM_ScheduleWithInterest)->Unit(benchmark::kMicrosecond);

}  // namespace
