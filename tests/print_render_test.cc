// Runs the built print against a private print spooler whose queues have the
// spooler's own drivers and renderers, and reads what each fake printer is
// sent: one sheet for each page of the stream, every line on it whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "failing_streams.h"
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
const std::string check_printer = "check printer.\r\n";
// The IPP job state of a job held until it is released.
constexpr int job_held = 4;
constexpr int job_cancelled = 7;
constexpr int job_aborted = 8;
const fs::path pdf_printer = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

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
// that the programs under test may run in, its standard output in `output`;
// its exit status.
int run_helper_into(const std::vector<std::string>& command, const fs::path& output) {
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

int run_helper(const std::vector<std::string>& command) {
  return run_helper_into(command, "/dev/null");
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

// Each line of `text` that is not blank, its trailing blanks left out and
// the indent all of them share taken off.
std::vector<std::string> text_rows(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t indent = std::string::npos;
  for (const std::string& row : split(text, "\n")) {
    if (blank(row)) continue;
    rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    indent = std::min(indent, row.find_first_not_of(' '));
  }
  for (std::string& row : rows) row.erase(0, indent);
  return rows;
}

// The pages of the stream for `file`, each as its lines that are not blank:
// the independent model's stream cut at its form feeds and line ends.
Sheets stream_pages(const std::string& file) {
  Sheets pages;
  for (const std::string& page : split(page_stream_model(file), "\f")) {
    std::string lines;
    for (const std::string& line : split(page, "\r\n")) lines += line + "\n";
    pages.push_back(text_rows(lines));
  }
  return pages;
}

// The number in `text` after `name="`.
double attribute(const std::string& text, const std::string& name) {
  const std::size_t at = text.find(name + "=\"");
  return at == std::string::npos ? 0 : std::atof(text.c_str() + at + name.size() + 2);
}

// A word of pdftotext's listing as its characters, one string each.
std::vector<std::string> characters_of(std::string word) {
  for (const auto& [entity, character] :
       {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
    for (std::size_t at; (at = word.find(entity)) != std::string::npos;) {
      word.replace(at, std::string(entity).size(), character);
    }
  }
  std::vector<std::string> characters;
  for (const char byte : word) {
    if ((byte & 0xc0) == 0x80 && !characters.empty()) {
      characters.back() += byte;
    } else {
      characters.emplace_back(1, byte);
    }
  }
  return characters;
}

// Each sheet of a PDF as its text rows that are not blank, in order: every
// word where its left edge lies at `pitch` points a column, its characters
// one column each, so a character's column on paper is its column in the
// row. The PDF printer's output starts with a job header of the printer
// language; the PDF itself starts at "%PDF".
std::optional<Sheets> pdf_sheets(const std::string& job, const fs::path& folder, double pitch) {
  const std::size_t start = job.find("%PDF");
  if (start == std::string::npos) return std::nullopt;
  write_file(folder / "sheets.pdf", job.substr(start));
  if (run_helper({find_on_path("pdftotext"), "-bbox", (folder / "sheets.pdf").string(),
                  (folder / "sheets.html").string()}) != 0) {
    return std::nullopt;
  }
  const std::string listing = read_file(folder / "sheets.html");
  Sheets sheets;
  std::size_t page = listing.find("<page");
  while (page != std::string::npos) {
    const std::size_t next = listing.find("<page", page + 1);
    const std::string words = listing.substr(page, next - page);
    struct Word {
      double left;
      double top;
      std::vector<std::string> characters;
    };
    std::vector<Word> listed;
    double leftmost = 1e9;
    for (std::size_t at = words.find("<word"); at != std::string::npos;
         at = words.find("<word", at + 1)) {
      const std::size_t text = words.find('>', at) + 1;
      const std::string tag = words.substr(at, text - at);
      listed.push_back({attribute(tag, "xMin"), attribute(tag, "yMin"),
                        characters_of(words.substr(text, words.find("</word>", text) - text))});
      leftmost = std::min(leftmost, listed.back().left);
    }
    // Rows by the top of their words, in hundredths of a point; columns
    // from the leftmost word's.
    std::map<long, std::map<long, std::vector<std::string>>> rows;
    for (const Word& word : listed) {
      rows[std::lround(word.top * 100)][std::lround((word.left - leftmost) / pitch)] =
          word.characters;
    }
    std::string text;
    for (const auto& [top, row] : rows) {
      std::vector<std::string> cells;
      for (const auto& [column, characters] : row) {
        cells.resize(static_cast<std::size_t>(column), " ");
        cells.insert(cells.end(), characters.begin(), characters.end());
      }
      for (const std::string& cell : cells) text += cell;
      text += "\n";
    }
    sheets.push_back(text_rows(text));
    page = next;
  }
  return sheets;
}

// The size of the first page of a PDF as pdfinfo gives it: "W x H pts (name)".
std::string pdf_page_size(const std::string& job, const fs::path& folder) {
  const std::size_t start = job.find("%PDF");
  if (start == std::string::npos) return "";
  write_file(folder / "sized.pdf", job.substr(start));
  if (run_helper_into({find_on_path("pdfinfo"), (folder / "sized.pdf").string()},
                      folder / "sized.txt") != 0) {
    return "";
  }
  const std::string info = read_file(folder / "sized.txt");
  const std::size_t at = info.find("Page size:");
  if (at == std::string::npos) return "";
  const std::size_t begin = info.find_first_not_of(' ', at + 10);
  return info.substr(begin, info.find('\n', begin) - begin);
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

// The column pitch on the generic PDF printer's sheets, in points: the width
// its driver makes printable (the sheet less 18 points each side) / 80.
constexpr double letter_pitch = (612 - 36) / 80.0;
constexpr double a4_pitch = (595 - 36) / 80.0;
constexpr double a5_pitch = (420 - 36) / 80.0;

class RenderedPrint : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = PrivateSpooler::missing_tools(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    if (access(pdf_printer.c_str(), R_OK) != 0) {
      GTEST_SKIP() << "the spooler's generic printers and renderers are not installed "
                      "(Debian package cups-filters)";
    }
    for (const char* tool : {"pdftotext", "pdfinfo"}) {
      if (find_on_path(tool).empty()) {
        GTEST_SKIP() << tool << " is not installed (Debian package poppler-utils)";
      }
    }
    spooler.emplace();
  }

  ToolRun print_run(const std::string& queue, const std::string& name,
                    const std::vector<std::string>& variables = {}) const {
    ToolRun run;
    run.args = {name};
    run.directory = spooler->folder();
    run.environment = spooler->client_environment();
    run.environment.push_back("PRN");
    run.environment.push_back("LPDEST=" + queue);
    run.environment.insert(run.environment.end(), variables.begin(), variables.end());
    return run;
  }

  // Prints `name` on `queue` and returns what its printer was sent. The
  // spooler is handed the PDF that print drew, and told so.
  std::string print_on(FakePrinter& printer, const std::string& queue, const std::string& name) {
    const std::size_t before = printer.jobs().size();
    const ToolResult result = run_tool(PRINT_PATH, print_run(queue, name));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, printed);
    const std::vector<SpoolerJob> jobs = spooler->jobs();
    EXPECT_FALSE(jobs.empty());
    if (!jobs.empty()) {
      EXPECT_EQ(jobs.back().format, "application/pdf") << queue;
      EXPECT_TRUE(spooler->document(jobs.back().id).starts_with("%PDF-")) << queue;
    }
    const std::vector<std::string> sent =
        printer.wait_for_settled_jobs(before + 1, milliseconds(500), seconds(60));
    return sent.size() == before + 1 ? sent.back() : "";
  }

  FakePrinter& pdf_queue(const std::string& name, const std::string& size) {
    return spooler->add_driver_queue(name, {"-P", pdf_printer.string(), "-o", "PageSize=" + size});
  }

  std::optional<PrivateSpooler> spooler;
};

TEST_F(RenderedPrint, EachPageOfTheStreamIsOneSheetWithItsLinesWhole) {
  write_file(spooler->folder() / "long.txt", long_lines());
  const Sheets pages = stream_pages(long_lines());
  ASSERT_EQ(pages.size(), 4u);
  const struct {
    const char* size;
    double pitch;
  } cases[] = {{"Letter", letter_pitch}, {"A4", a4_pitch}, {"A5", a5_pitch}};
  for (const auto& c : cases) {
    FakePrinter& printer = pdf_queue(c.size, c.size);
    const std::optional<Sheets> sheets =
        pdf_sheets(print_on(printer, c.size, "long.txt"), spooler->folder(), c.pitch);
    ASSERT_TRUE(sheets.has_value()) << c.size;
    EXPECT_TRUE(same_sheets(*sheets, pages)) << c.size;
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
  FakePrinter& printer = pdf_queue("office", "Letter");
  const std::optional<Sheets> sheets =
      pdf_sheets(print_on(printer, "office", "amortize.txt"), spooler->folder(), letter_pitch);
  ASSERT_TRUE(sheets.has_value());
  EXPECT_TRUE(same_sheets(*sheets, pages));
}

// Every character in the column the file puts it in: the rows below are
// what the file's characters are, written out by hand.
TEST_F(RenderedPrint, EveryCharacterOfTheFileComesOutAsWritten) {
  const struct {
    const char* name;
    std::string file;
    Sheets sheets;
  } cases[] = {
      // Not UTF-8, so code page 437: box drawing, accents, and its last row
      // of characters, 0xF0 to 0xFE, after which an old renderer stopped.
      {"cp437.txt",
       "\xc9\xcd\xcd\xcb\xcd\xcd\xbb\r\n"
       "\xba\x82t\xe9\xba\xab \xba caf\x82\r\n"
       "\xc8\xcd\xcd\xca\xcd\xcd\xbc\r\n"
       "\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xfb\xfc\xfd\xfe end\r\n"
       "\xb0\xb1\xb2\xdb \x9c\x9d \xe0\xe1\xe3\xe4 \x84\x94\x81\r\n",
       {{"╔══╦══╗", "║étΘ║½ ║ café", "╚══╩══╝", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ end", "░▒▓█ £¥ αßπΣ äöü"}}},
      // Valid UTF-8 throughout: accents, the euro, box drawing, a
      // character past U+FFFF and one the font lacks, each in one column.
      {"utf8.txt",
       "caf\xc3\xa9 cr\xc3\xa8me \xc3\xa0 5 \xe2\x82\xac\r\n"
       "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 \xf0\x9d\x99\xb0\xf0\x9d\x99\xb1|ok\r\n"
       "\xe2\x94\x94\xe2\x94\x80\xe2\x94\x98 \xf0\x9f\x98\x80|ok\r\n",
       {{"café crème à 5 €", "┌─┐ 𝙰𝙱|ok", "└─┘ 😀|ok"}}},
      // A name that is not UTF-8 (Latin-1 here) still titles the PDF.
      {"caf\xe9.txt", "named in Latin-1\r\n", {{"named in Latin-1"}}},
      // The carriage of a line printer: past column 80 the line goes on
      // below, and a form feed starts the next sheet.
      {"carriage.txt",
       "short\r\n" + std::string(80, 'a') + "bbbb\r\nafter\fnext sheet\r\n",
       {{"short", std::string(80, 'a'), "bbbb", "after"}, {"next sheet"}}},
  };
  FakePrinter& printer = pdf_queue("office", "Letter");
  for (const auto& c : cases) {
    write_file(spooler->folder() / c.name, c.file);
    const std::optional<Sheets> sheets =
        pdf_sheets(print_on(printer, "office", c.name), spooler->folder(), letter_pitch);
    ASSERT_TRUE(sheets.has_value()) << c.name;
    EXPECT_TRUE(same_sheets(*sheets, c.sheets)) << c.name;
  }
}

// The user's saved options for a destination apply to print's job as to
// the spooler's own client's, and the saved paper is the one drawn on.
TEST_F(RenderedPrint, SavedOptionsApplyToTheJob) {
  write_file(spooler->folder() / "long.txt", long_lines());
  FakePrinter& printer = pdf_queue("office", "Letter");
  spooler->save_options("office/held", {"job-hold-until=indefinite"});
  const ToolResult held = run_tool(PRINT_PATH, print_run("office/held", "long.txt"));
  EXPECT_EQ(held.status, 0) << held.err;
  EXPECT_EQ(held.out, printed);
  std::vector<SpoolerJob> jobs = spooler->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].state, job_held);

  spooler->save_options("office", {"media=A4"});
  const std::optional<Sheets> sheets =
      pdf_sheets(print_on(printer, "office", "long.txt"), spooler->folder(), a4_pitch);
  ASSERT_TRUE(sheets.has_value());
  EXPECT_TRUE(same_sheets(*sheets, stream_pages(long_lines())));
  const std::vector<std::string> sent = printer.jobs();
  ASSERT_EQ(sent.size(), 1u) << "the held job was printed";
  EXPECT_TRUE(pdf_page_size(sent[0], spooler->folder()).ends_with("(A4)"))
      << pdf_page_size(sent[0], spooler->folder());
  EXPECT_EQ(spooler->jobs()[0].state, job_held);
}

// What cannot be drawn is not printed: the reason, and no job at all.
TEST_F(RenderedPrint, SheetsThatCannotBeDrawnMakeNoJob) {
  write_file(spooler->folder() / "long.txt", long_lines());
  FakePrinter& printer = pdf_queue("office", "Letter");
  // A font configuration with no font in it.
  write_file(spooler->folder() / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig/>\n");
  // A saved paper of 10 by 10 mm, all of it inside the margins.
  spooler->save_options("office/stamp", {"media=custom_stamp_10x10mm"});
  // A printer whose driver takes pictures alone: the spooler has no way to
  // make what it takes from a PDF.
  std::string driver = read_file(pdf_printer);
  const std::size_t filter = driver.find("*cupsFilter:");
  ASSERT_NE(filter, std::string::npos);
  driver.replace(filter, driver.find('\n', filter) - filter,
                 "*cupsFilter2: \"image/jpeg image/jpeg 0 -\"");
  write_file(spooler->folder() / "photo.ppd", driver);
  FakePrinter& photo =
      spooler->add_driver_queue("photo", {"-P", (spooler->folder() / "photo.ppd").string()});
  const struct {
    std::string queue;
    std::vector<std::string> variables;
    std::string reason;
  } cases[] = {
      {"office",
       {"FONTCONFIG_FILE=" + (spooler->folder() / "fonts.conf").string()},
       "print: office: no fixed-pitch font found (DejaVu Sans Mono or another monospace "
       "font)\r\n"},
      {"office/stamp",
       {},
       "print: office/stamp: cannot make the PDF document: the paper has no printable "
       "area\r\n"},
      {"photo", {}, "print: photo: the destination takes neither PDF documents nor raw bytes\r\n"},
  };
  for (const auto& c : cases) {
    const ToolResult result = run_tool(PRINT_PATH, print_run(c.queue, "long.txt", c.variables));
    EXPECT_EQ(result.status, 1) << c.queue;
    EXPECT_EQ(result.out, check_printer) << c.queue;
    EXPECT_EQ(result.err, c.reason) << c.queue;
  }
  EXPECT_TRUE(spooler->jobs().empty());
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_FALSE(printer.received_anything() || photo.received_anything());
}

// A queue whose driver names no default paper is still one that renders:
// the sheets are drawn on the library's default paper for it.
TEST_F(RenderedPrint, QueueWithNoDefaultPaperIsDrawnOnTheLibrarysDefault) {
  std::string driver = read_file(pdf_printer);
  for (const char* keyword : {"*DefaultPageSize:", "*DefaultPageRegion:", "*DefaultImageableArea:",
                              "*DefaultPaperDimension:"}) {
    const std::size_t at = driver.find(keyword);
    ASSERT_NE(at, std::string::npos) << keyword;
    driver.erase(at, driver.find('\n', at) + 1 - at);
  }
  write_file(spooler->folder() / "no-default.ppd", driver);
  FakePrinter& printer =
      spooler->add_driver_queue("plain", {"-P", (spooler->folder() / "no-default.ppd").string()});
  write_file(spooler->folder() / "long.txt", long_lines());
  const std::string job = print_on(printer, "plain", "long.txt");
  const std::string size = pdf_page_size(job, spooler->folder());
  EXPECT_TRUE(size.ends_with("(letter)") || size.ends_with("(A4)")) << size;
}

// The same sheets through the spooler's other drivers: a PostScript printer
// on A4, and below, a driverless one's raster on A5.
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

// A FIFO cannot be read twice: the file's character set needs the whole of
// it before the first sheet, and the whole file still comes out, sheet by
// sheet.
TEST_F(RenderedPrint, FifoIsReadWholeForItsCharactersAndComesOutWhole) {
  FakePrinter& printer = pdf_queue("office", "Letter");
  // Over 64 KiB, so that both readings take many blocks: "café" in UTF-8
  // first, and a byte that is not UTF-8 at the very end, or not.
  std::string lines;
  std::vector<std::string> middle;
  for (int line = 2; line <= 899; ++line) {
    const std::string text = "line " + std::to_string(line) + " " + std::string(60, '-');
    lines += text + "\r\n";
    middle.push_back(text);
  }
  const struct {
    const char* name;
    std::string last_line;
    std::string first_shown;  // the first line as printed
    std::string last_shown;
  } cases[] = {
      // 0xc3 0xa9 and 0x82 in code page 437.
      {"not UTF-8", "fin \x82", "caf\xe2\x94\x9c\xe2\x8c\x90", "fin \xc3\xa9"},
      {"UTF-8", "fin \xc3\xa9", "caf\xc3\xa9", "fin \xc3\xa9"},
  };
  int run = 0;
  for (const auto& c : cases) {
    const std::string file = "caf\xc3\xa9\r\n" + lines + c.last_line + "\r\n";
    const fs::path fifo = spooler->folder() / ("input" + std::to_string(++run) + ".pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Written in pieces, with pauses, as a program at the other end might.
    std::thread writer([&] {
      const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
      for (std::size_t at = 0; fd >= 0 && at < file.size(); at += 20000) {
        const std::size_t count = std::min<std::size_t>(20000, file.size() - at);
        if (write(fd, file.data() + at, count) != static_cast<ssize_t>(count)) break;
        std::this_thread::sleep_for(milliseconds(50));
      }
      if (fd >= 0) close(fd);
    });
    const ToolResult result = run_tool(PRINT_PATH, print_run("office", fifo.filename().string()));
    writer.join();
    EXPECT_EQ(result.status, 0) << c.name << result.err;
    EXPECT_EQ(result.err, "") << c.name;
    const std::vector<std::string> jobs =
        printer.wait_for_settled_jobs(run, milliseconds(500), seconds(60));
    ASSERT_EQ(jobs.size(), static_cast<std::size_t>(run)) << c.name;

    // 900 lines of 60 a page: 15 sheets, every line on its own sheet, whole.
    std::vector<std::string> expected = {c.first_shown};
    expected.insert(expected.end(), middle.begin(), middle.end());
    expected.push_back(c.last_shown);
    const std::optional<Sheets> sheets = pdf_sheets(jobs.back(), spooler->folder(), letter_pitch);
    ASSERT_TRUE(sheets) << c.name;
    ASSERT_EQ(sheets->size(), 15u) << c.name;
    for (std::size_t sheet = 0; sheet < sheets->size(); ++sheet) {
      const std::vector<std::string> page(expected.begin() + 60 * sheet,
                                          expected.begin() + 60 * (sheet + 1));
      EXPECT_EQ((*sheets)[sheet], page) << c.name << ", sheet " << sheet + 1;
    }
  }
}

// `count` lines of 80 columns, each of its own: many sheets, and a PDF
// that does not squeeze to nothing.
std::string numbered_lines(int count) {
  std::string file;
  for (int line = 1; line <= count; ++line) {
    std::string text = std::to_string(line);
    for (int word = 0; text.size() < 80; ++word) {
      text += ' ';
      text += std::to_string(line * 7919 + word);
    }
    text.resize(80);
    file += text;
    file += "\r\n";
  }
  return file;
}

// A spooler that stops answering once it has the whole document, or part-way
// through it: the job is not called printed, and the silence is the reason.
TEST_F(RenderedPrint, SpoolerThatFallsSilentFailsADrawnJob) {
  pdf_queue("office", "Letter");
  write_file(spooler->folder() / "long.txt", long_lines());
  {
    const StallAtDocumentEnd stall(*spooler);
    const ToolResult result =
        run_tool(PRINT_PATH, print_run("office", "long.txt", {"CUPS_SERVER=" + stall.server()}));
    EXPECT_TRUE(stall.stalled());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, check_printer);
    EXPECT_EQ(result.err, "print: office: Connection timed out\r\n");
  }
  // Then in the middle: hung once the job is made, with sheets still to send.
  write_file(spooler->folder() / "many.txt", numbered_lines(60 * 400));
  const std::size_t before = spooler->jobs().size();
  StartedTool print(PRINT_PATH, print_run("office", "many.txt"));
  const bool made = eventually([&] { return spooler->jobs().size() > before; }, seconds(60));
  spooler->hang();
  const ToolResult result = print.finish();
  spooler->resume();
  EXPECT_TRUE(made);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, check_printer);
  EXPECT_EQ(result.err, "print: office: Connection timed out\r\n");
}

// A slow pipe on a queue that renders is read through before the first
// sheet, for longer than the spooler lets a job wait for its document: the
// job is made with that sheet, so the spooler never drops it.
TEST_F(RenderedPrint, SlowPipeOutlastsTheSpoolersWaitForADocument) {
  spooler.emplace(seconds(1));
  FakePrinter& printer = pdf_queue("office", "Letter");
  const fs::path fifo = spooler->folder() / "slow.pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  StartedTool print(PRINT_PATH, print_run("office", "slow.pipe"));
  const int feed = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  const std::string first = "first line\r\n";
  const std::string last = "last line\r\n";
  EXPECT_EQ(write(feed, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  const bool waiting = eventually([&] { return reading(print, fifo); }, seconds(30));
  // A job made now with no document, and waited for until the spooler drops
  // it: a job print had made before it would be dropped by then too.
  const int probe = spooler->make_job_without_document("office");
  const auto state_of = [&](int id) {
    for (const SpoolerJob& job : spooler->jobs()) {
      if (job.id == id) return job.state;
    }
    return 0;
  };
  const bool dropped = eventually([&] { return state_of(probe) == job_aborted; }, seconds(120));
  EXPECT_EQ(write(feed, last.data(), last.size()), static_cast<ssize_t>(last.size()));
  close(feed);
  const ToolResult result = print.finish();
  EXPECT_TRUE(waiting);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, printed);
  const std::vector<SpoolerJob> jobs = spooler->jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(jobs.back().state, job_aborted);
  const std::vector<std::string> sent =
      printer.wait_for_settled_jobs(1, milliseconds(500), seconds(60));
  ASSERT_EQ(sent.size(), 1u);
  const std::optional<Sheets> sheets = pdf_sheets(sent[0], spooler->folder(), letter_pitch);
  ASSERT_TRUE(sheets.has_value());
  EXPECT_EQ(*sheets, (Sheets{{"first line", "last line"}}));
}

// The file is read twice on a queue that renders: once for its characters,
// once for its sheets. A file that is not the same the second time is not
// printed, whatever it became: the reason, and the job withdrawn.
TEST_F(RenderedPrint, FileChangedBetweenTheReadingsIsNotPrinted) {
  // The spooler waits long for a job's document here: a slow run (under
  // memcheck) draws its sheets for longer than the usual second.
  spooler.emplace(seconds(600));
  FakePrinter& printer = pdf_queue("office", "Letter");
  const std::string content = numbered_lines(60 * 800);
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"shrunk", [&](const fs::path& path) { fs::resize_file(path, 100000); }},
      {"grown",
       [&](const fs::path& path) {
         const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         EXPECT_EQ(write(fd, "more\r\n", 6), 6);
         close(fd);
       }},
      {"changed at its end",
       [&](const fs::path& path) {
         const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
         EXPECT_EQ(pwrite(fd, "CHANGED", 7, static_cast<off_t>(content.size() - 9)), 7);
         close(fd);
       }},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.name) + ".txt";
    const fs::path path = spooler->folder() / name;
    write_file(path, content);
    const std::size_t before = spooler->jobs().size();
    StartedTool print(PRINT_PATH, print_run("office", name));
    // The job is made at the first sheet, in the second reading: held there
    // while the file changes, with most of the file still to read.
    const bool made = eventually([&] { return spooler->jobs().size() > before; }, seconds(60));
    spooler->hang();
    c.change(path);
    spooler->resume();
    const ToolResult result = print.finish();
    EXPECT_TRUE(made) << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.out, "couldn't read " + name + ".\r\n") << c.name;
    EXPECT_EQ(result.err, "print: " + name +
                              ": the file changed while it was printed: it is read twice, once "
                              "for its characters, and the readings differ\r\n")
        << c.name;
    const std::vector<SpoolerJob> jobs = spooler->jobs();
    ASSERT_EQ(jobs.size(), before + 1) << c.name;
    EXPECT_EQ(jobs.back().state, job_cancelled) << c.name;
  }
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_FALSE(printer.received_anything());
}

// Noncharacters are well-formed UTF-8 that the PDF cannot hold: each is
// drawn as the replacement character in its own column, and a name with one
// titles the document with the replacement in its place.
TEST_F(RenderedPrint, NoncharactersAreDrawnAsTheReplacementCharacter) {
  FakePrinter& printer = pdf_queue("office", "Letter");
  // U+FDD0, U+FDEF, U+FFFE, U+FFFF, U+1FFFF and U+10FFFE, between letters.
  const std::string file =
      "a\xef\xb7\x90"
      "b\xef\xb7\xaf"
      "c\xef\xbf\xbe"
      "d\xef\xbf\xbf"
      "e\xf0\x9f\xbf\xbf"
      "f\xf4\x8f\xbf\xbeg|\r\n";
  const std::string name =
      "non\xef\xb7\x90"
      "char.txt";
  write_file(spooler->folder() / name, file);
  const std::optional<Sheets> sheets =
      pdf_sheets(print_on(printer, "office", name), spooler->folder(), letter_pitch);
  ASSERT_TRUE(sheets.has_value());
  const std::string replacement = "\xef\xbf\xbd";
  const std::string row = "a" + replacement + "b" + replacement + "c" + replacement + "d" +
                          replacement + "e" + replacement + "f" + replacement + "g|";
  EXPECT_EQ(*sheets, (Sheets{{row}}));
  const std::vector<SpoolerJob> jobs = spooler->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  write_file(spooler->folder() / "titled.pdf", spooler->document(jobs[0].id));
  ASSERT_EQ(run_helper_into({find_on_path("pdfinfo"), (spooler->folder() / "titled.pdf").string()},
                            spooler->folder() / "titled.txt"),
            0);
  const std::string info = read_file(spooler->folder() / "titled.txt");
  const std::size_t title = info.find("Title:");
  ASSERT_NE(title, std::string::npos) << info;
  const std::size_t begin = info.find_first_not_of(' ', title + 6);
  EXPECT_EQ(info.substr(begin, info.find('\n', begin) - begin), "non" + replacement + "char.txt");
}

}  // namespace
