// Runs the built print against a private print spooler whose queues have the
// spooler's own drivers and renderers, and reads what each fake printer is
// sent: one sheet for each page of the stream, every line on it whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "page_stream_model.h"
#include "private_spooler.h"
#include "run_tool.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Sheets = std::vector<std::vector<std::string>>;

const std::string printed = "file has been PRINTED!\r\n";
const fs::path pdf_printer = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
const fs::path text_renderer = "/usr/lib/cups/filter/texttopdf";

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t begin = 0;
  while (begin <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', begin), folders.size());
    const fs::path candidate = fs::path(folders.substr(begin, end - begin)) / name;
    if (end > begin && access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return "";
}

// Runs a helper program of the test's own, never under the memcheck wrapper
// that the programs under test may run in; its exit status.
int run_helper(const std::vector<std::string>& command) {
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool blank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find(separator, begin)) != std::string::npos;
       begin = end + separator.size()) {
    parts.push_back(text.substr(begin, end - begin));
  }
  parts.push_back(text.substr(begin));
  return parts;
}

// The pages of the stream for `file`, each as its lines that are not blank:
// the independent model's stream cut at its form feeds and line ends.
Sheets stream_pages(const std::string& file) {
  Sheets pages;
  for (const std::string& page : split(page_stream_model(file), "\f")) {
    std::vector<std::string> lines;
    for (const std::string& line : split(page, "\r\n")) {
      if (!blank(line)) lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    pages.push_back(lines);
  }
  return pages;
}

// A text row as pdftotext gives it. The renderer's embedded font may carry
// no map from glyphs to characters; then pdftotext gives each glyph's number
// as the character, and in that font a printable ASCII character c is glyph
// c - 29 (a space is glyph 3). Plain spaces are pdftotext's own, for columns.
std::string decoded(const std::string& row, bool glyph_numbers) {
  if (!glyph_numbers) return row;
  std::string text;
  for (const char glyph : row) text += glyph == ' ' ? ' ' : static_cast<char>(glyph + 29);
  return text;
}

// Each sheet of a PDF as its text rows that are not blank, in order. The PDF
// printer's output starts with a job header of the printer language; the PDF
// itself starts at "%PDF".
std::optional<Sheets> pdf_sheets(const std::string& job, const fs::path& folder) {
  const std::size_t start = job.find("%PDF");
  if (start == std::string::npos) return std::nullopt;
  write_file(folder / "sheets.pdf", job.substr(start));
  if (run_helper({find_on_path("pdftotext"), "-layout", (folder / "sheets.pdf").string(),
                  (folder / "sheets.txt").string()}) != 0) {
    return std::nullopt;
  }
  const std::string text = read_file(folder / "sheets.txt");
  bool glyph_numbers = false;
  for (const char c : text) glyph_numbers |= c > 0 && c < ' ' && c != '\n' && c != '\f';
  Sheets sheets;
  // Every sheet ends in a form feed.
  for (const std::string& page : split(text.substr(0, text.rfind('\f')), "\f")) {
    std::vector<std::string> rows;
    for (const std::string& row : split(page, "\n")) {
      if (!blank(row)) {
        const std::string text_row = decoded(row, glyph_numbers);
        rows.push_back(text_row.substr(0, text_row.find_last_not_of(' ') + 1));
      }
    }
    sheets.push_back(rows);
  }
  return sheets;
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The number of pages of a PWG raster stream, each header found where the
// compressed lines of the page before end; empty when it is no such stream.
std::optional<int> pwg_raster_pages(const std::string& job) {
  constexpr std::size_t header_size = 1796;
  if (!job.starts_with("RaS2")) return std::nullopt;
  std::size_t at = 4;
  int pages = 0;
  while (at < job.size()) {
    if (job.size() - at < header_size || job.compare(at, 10, std::string("PwgRaster\0", 10)) != 0) {
      return std::nullopt;
    }
    const std::uint32_t height = big_endian(job, at + 376);
    const std::uint32_t pixel_bytes = std::max<std::uint32_t>(1, big_endian(job, at + 388) / 8);
    const std::uint32_t line_bytes = big_endian(job, at + 392);
    at += header_size;
    // Each line: a repeat count, then runs of one repeated pixel (0 to 127:
    // count + 1) or of 257 - count literal pixels (129 to 255).
    for (std::uint32_t y = 0; y < height;) {
      if (at >= job.size()) return std::nullopt;
      y += static_cast<unsigned char>(job[at++]) + 1u;
      for (std::uint32_t filled = 0; filled < line_bytes;) {
        if (at >= job.size()) return std::nullopt;
        const unsigned count = static_cast<unsigned char>(job[at++]);
        const std::uint32_t pixels = count < 128 ? count + 1 : 257 - count;
        at += (count < 128 ? 1 : pixels) * pixel_bytes;
        filled += pixels * pixel_bytes;
      }
    }
    ++pages;
  }
  return at == job.size() ? std::optional<int>(pages) : std::nullopt;
}

// The page count a PostScript job declares at its end.
int postscript_pages(const std::string& job) {
  const std::size_t at = job.rfind("%%Pages: ");
  return at == std::string::npos ? -1 : std::atoi(job.c_str() + at + 9);
}

// 200 lines of 80 columns once each tab is three spaces, 4 pages of the
// stream: digits, letters, points, dashes and spaces, as a schedule has, and
// a bar in the 80th column that a wrapped or cut line loses.
std::string long_lines() {
  std::string file;
  for (int line = 1; line <= 200; ++line) {
    std::string number = std::to_string(line);
    number.insert(0, 3 - number.size(), '0');
    std::string text = number + "\t";
    while (text.size() < 78) text += "Line -" + number + ". abc xyz ";
    file += text.substr(0, 77) + "|\r\n";
  }
  return file;
}

// Whether `sheets` are `pages`, told briefly when not: how many rows each
// sheet holds, and the first row that differs.
testing::AssertionResult same_sheets(const Sheets& sheets, const Sheets& pages) {
  if (sheets == pages) return testing::AssertionSuccess();
  auto failure = testing::AssertionFailure() << pages.size() << " pages of the stream came out as "
                                             << sheets.size() << " sheets holding";
  for (const auto& sheet : sheets) failure << " " << sheet.size();
  failure << " rows";
  for (std::size_t i = 0; i < std::min(sheets.size(), pages.size()); ++i) {
    for (std::size_t row = 0; row < std::max(sheets[i].size(), pages[i].size()); ++row) {
      const std::string got = row < sheets[i].size() ? sheets[i][row] : "(none)";
      const std::string wanted = row < pages[i].size() ? pages[i][row] : "(none)";
      if (got != wanted) {
        return failure << "; sheet " << i + 1 << ", row " << row + 1 << ": \"" << got
                       << "\" where the page has \"" << wanted << "\"";
      }
    }
  }
  return failure;
}

class RenderedPrint : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = PrivateSpooler::missing_tools(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    if (access(pdf_printer.c_str(), R_OK) != 0 || access(text_renderer.c_str(), X_OK) != 0) {
      GTEST_SKIP() << "the spooler's text renderer and generic printers are not installed "
                      "(Debian package cups-filters)";
    }
    if (find_on_path("pdftotext").empty()) {
      GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
    }
    spooler.emplace();
  }

  // Prints `name` on `queue` and returns what its printer was sent.
  std::string print_on(FakePrinter& printer, const std::string& queue, const std::string& name) {
    ToolRun run;
    run.args = {name};
    run.directory = spooler->folder();
    run.environment = spooler->client_environment();
    run.environment.push_back("PRN");
    run.environment.push_back("LPDEST=" + queue);
    const ToolResult result = run_tool(PRINT_PATH, run);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, printed);
    const std::vector<std::string> jobs =
        printer.wait_for_settled_jobs(1, milliseconds(500), seconds(60));
    return jobs.size() == 1 ? jobs[0] : "";
  }

  std::optional<PrivateSpooler> spooler;
};

TEST_F(RenderedPrint, EachPageOfTheStreamIsOneSheetWithItsLinesWhole) {
  write_file(spooler->folder() / "long.txt", long_lines());
  const Sheets pages = stream_pages(long_lines());
  ASSERT_EQ(pages.size(), 4u);
  for (const char* size : {"Letter", "A4"}) {
    FakePrinter& printer = spooler->add_driver_queue(
        size, {"-P", pdf_printer.string(), "-o", std::string("PageSize=") + size});
    const std::optional<Sheets> sheets =
        pdf_sheets(print_on(printer, size, "long.txt"), spooler->folder());
    ASSERT_TRUE(sheets.has_value()) << size;
    EXPECT_TRUE(same_sheets(*sheets, pages)) << size;
  }
}

TEST_F(RenderedPrint, ScheduleOfThirtyYearsIsThirteenSheetsOnLetter) {
  ToolRun amortize;
  amortize.input = "y250000\n6.5\n360\n";
  amortize.directory = spooler->folder();
  ASSERT_EQ(run_tool(AMORTIZE_PATH, amortize).status, 0);
  const std::string schedule = read_file(spooler->folder() / "amortize.txt");
  const Sheets pages = stream_pages(schedule);
  ASSERT_EQ(pages.size(), 13u);
  FakePrinter& printer =
      spooler->add_driver_queue("office", {"-P", pdf_printer.string(), "-o", "PageSize=Letter"});
  const std::optional<Sheets> sheets =
      pdf_sheets(print_on(printer, "office", "amortize.txt"), spooler->folder());
  ASSERT_TRUE(sheets.has_value());
  EXPECT_TRUE(same_sheets(*sheets, pages));
}

// On A4, as on A5 below, a line of 80 columns at 10 characters per inch
// would not fit, and every sheet would overflow.
TEST_F(RenderedPrint, PostScriptPrinterIsSentPostScriptSheetForPage) {
  write_file(spooler->folder() / "long.txt", long_lines());
  FakePrinter& printer = spooler->add_driver_queue(
      "laser", {"-m", "drv:///sample.drv/generic.ppd", "-o", "PageSize=A4"});
  const std::string job = print_on(printer, "laser", "long.txt");
  EXPECT_TRUE(job.starts_with("%!PS")) << job.substr(0, 80);
  EXPECT_EQ(postscript_pages(job), 4);
}

TEST_F(RenderedPrint, DriverlessPrinterIsSentRasterSheetForPage) {
  write_file(spooler->folder() / "long.txt", long_lines());
  FakePrinter& printer = spooler->add_driver_queue(
      "everywhere", {"-m", "drv:///cupsfilters.drv/pwgrast.ppd", "-o", "PageSize=A5"});
  const std::string job = print_on(printer, "everywhere", "long.txt");
  EXPECT_TRUE(job.starts_with("RaS2")) << job.substr(0, 80);
  EXPECT_EQ(pwg_raster_pages(job), 4);
}

}  // namespace
