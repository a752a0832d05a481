// The page stream's hot path: a file's blocks turned into the printer
// stream and handed over a block at a time, to a printer that takes all.

#include <benchmark/benchmark.h>

#include <string>

#include "page_stream.h"

namespace {

// The file in memory, a block of 64 KiB at a time, as a regular file reads.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(const std::string& bytes) : bytes_(bytes) {}
  Block read() override {
    if (position_ == bytes_.size()) return {Status::end_of_file, {}};
    const std::size_t count = std::min<std::size_t>(65536, bytes_.size() - position_);
    const auto* start = reinterpret_cast<const unsigned char*>(bytes_.data()) + position_;
    position_ += count;
    return {Status::bytes, {start, count}};
  }
  bool ready() const override { return true; }

 private:
  const std::string& bytes_;
  std::size_t position_ = 0;
};

class DiscardingPrinter : public ByteSink {
 public:
  bool write(const unsigned char* bytes, std::size_t count) override {
    benchmark::DoNotOptimize(bytes);
    total += count;
    ++writes;
    return true;
  }
  std::size_t total = 0;
  std::size_t writes = 0;
};

// 4 MiB of lines of `line` each, ended by CR LF.
std::string file_of(const std::string& line) {
  std::string file;
  while (file.size() < (4u << 20)) file += line + "\r\n";
  return file;
}

void copy_file(benchmark::State& state, const std::string& file) {
  std::size_t writes = 0;
  for (auto _ : state) {
    MemorySource source(file);
    DiscardingPrinter printer;
    if (copy_to_printer(source, printer) != CopyResult::printed) state.SkipWithError("failed");
    writes = printer.writes;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(file.size()));
  state.counters["writes_per_MB"] =
      static_cast<double>(writes) * 1e6 / static_cast<double>(file.size());
}

// Plain text: a letter's lines, a tab now and then.
void BM_CopyText(benchmark::State& state) {
  static const std::string file =
      file_of("Dear all,\tthe figures for the month are in the schedule below, row by row.");
  copy_file(state, file);
}
BENCHMARK(BM_CopyText);

// Short lines of tabs: a search stops at every other byte.
void BM_CopyTabsAndShortLines(benchmark::State& state) {
  static const std::string file = file_of("\tab\tc\t");
  copy_file(state, file);
}
BENCHMARK(BM_CopyTabsAndShortLines);

// No tab and no carriage return at all: bytes that go out as they are.
void BM_CopyWithoutSpecialBytes(benchmark::State& state) {
  static const std::string file(4u << 20, 'x');
  copy_file(state, file);
}
BENCHMARK(BM_CopyWithoutSpecialBytes);

}  // namespace
