// The page stream's hot path: a file's blocks turned into the printer
// stream and handed over a block at a time, to a printer that takes all;
// and the sheet layout's, the stream's characters laid out in cells.

#include <benchmark/benchmark.h>

#include <string>

#include "page_layout.h"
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

class CountingSheets : public SheetSink {
 public:
  bool print_sheet(const Sheet& sheet) override {
    benchmark::DoNotOptimize(sheet.data());
    ++sheets;
    return true;
  }
  std::size_t sheets = 0;
};

// `line` ended by CR LF, in sheets of 60 lines with a form feed, for 250
// sheets: what the layout is handed for a file of that many pages.
std::u32string sheets_of(const std::u32string& line) {
  std::u32string characters;
  for (int sheet = 0; sheet < 250; ++sheet) {
    for (int row = 0; row < 60; ++row) characters += line + U"\r\n";
    characters += U'\f';
  }
  return characters;
}

void lay_out(benchmark::State& state, const std::u32string& characters, int sheets_each = 250) {
  for (auto _ : state) {
    CountingSheets sheets;
    PageLayout layout(sheets);
    // In blocks, as the drawn printer hands them over.
    for (std::size_t at = 0; at < characters.size(); at += 65536) {
      if (!layout.write(std::u32string_view(characters).substr(at, 65536))) {
        state.SkipWithError("failed");
      }
    }
    if (!layout.finish()) state.SkipWithError("failed");
  }
  if (sheets_each == 0) return;
  state.counters["sheets_per_second"] = benchmark::Counter(
      sheets_each * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// 80 columns of ASCII, as a schedule or a program's listing has them.
void BM_LayOutAscii(benchmark::State& state) {
  static const std::u32string characters = sheets_of(
      U"  1234.56    78.90   1155.66   98765.43  123 ------------------------------------");
  lay_out(state, characters);
}
BENCHMARK(BM_LayOutAscii);

// 40 wide characters to a line.
void BM_LayOutWide(benchmark::State& state) {
  static const std::u32string characters = [] {
    std::u32string line;
    for (int i = 0; i < 40; ++i) line += static_cast<char32_t>(U'\u4e00' + i * 37);
    return sheets_of(line);
  }();
  lay_out(state, characters);
}
BENCHMARK(BM_LayOutWide);

// Accents written as marks after their letters, and emoji with skin tones.
void BM_LayOutJoined(benchmark::State& state) {
  static const std::u32string characters = sheets_of(
      U"cafe\u0301 cre\u0300me \U0001F44D\U0001F3FD na\u0131\u0308ve "
      U"\U0001F468\u200D\U0001F469\u200D\U0001F467 e\u0301te\u0301 "
      U"\U0001F1EB\U0001F1F7 a\u0308o\u0308u\u0308 fin de ligne");
  lay_out(state, characters);
}
BENCHMARK(BM_LayOutJoined);

// Files made to be hard on the layout, each against as many characters of
// plain ASCII lines: one letter with 100,000 marks; one cluster of 300,000
// emoji joined by zero-width joiners; 100,000 different groups (a letter and
// two marks) struck on one cell. A cell keeps a bounded group and strikes,
// so each takes time in proportion to its characters.
std::u32string hostile(int kind) {
  std::u32string characters;
  if (kind == 0) {
    characters.push_back(U'e');
    characters.append(100000, U'\u0301');
  } else if (kind == 1) {
    characters.push_back(U'\U0001F468');
    for (int i = 1; i < 300000; ++i) {
      characters.push_back(U'\u200D');
      characters.push_back(U'\U0001F469');
    }
  } else {
    characters.push_back(U'a');
    for (char32_t i = 0; i < 100000; ++i) {
      characters.push_back(U'\b');
      characters.push_back(U'a' + i % 26);
      characters.push_back(U'\u0300' + i / 26 % 112);
      characters.push_back(U'\u0300' + i / 2912 % 112);
    }
  }
  characters.push_back(U'\r');
  characters.push_back(U'\n');
  return characters;
}

void BM_LayOutHostile(benchmark::State& state) {
  const std::u32string characters = hostile(static_cast<int>(state.range(0)));
  lay_out(state, characters, 0);
  state.counters["characters_per_second"] = benchmark::Counter(
      static_cast<double>(characters.size() * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayOutHostile)->ArgName("marks_emoji_strikes")->DenseRange(0, 2);

// Plain lines of as many characters as each hostile file above.
void BM_LayOutPlainOfTheSameLength(benchmark::State& state) {
  const std::size_t length = hostile(static_cast<int>(state.range(0))).size();
  const std::u32string_view line =
      U"  1234.56    78.90   1155.66   98765.43  123 ---------------------------------\r\n";
  std::u32string characters;
  while (characters.size() < length) characters.append(line);
  characters.resize(length);
  lay_out(state, characters, 0);
  state.counters["characters_per_second"] = benchmark::Counter(
      static_cast<double>(characters.size() * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayOutPlainOfTheSameLength)->ArgName("marks_emoji_strikes")->DenseRange(0, 2);

}  // namespace
