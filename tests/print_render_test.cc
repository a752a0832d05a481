// Runs the built print against a private print spooler whose queues have the
// spooler's own drivers and renderers, and reads what each fake printer is
// sent: one sheet for each page of the stream, every line on it whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "failing_streams.h"
#include "page_stream_model.h"
#include "private_spooler.h"
#include "run_tool.h"
#include "sheet_read_back.h"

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

// The code point of the UTF-8 sequence `character`.
char32_t code_point(const std::string& character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  const std::size_t length = character.size();
  char32_t value = length == 1 ? lead : lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) value = value << 6 | (character[i] & 0x3f);
  return value;
}

// The first code point of a group of UTF-8 sequences.
char32_t first_code_point(const std::string& group) {
  const auto lead = static_cast<unsigned char>(group[0]);
  const std::size_t length = lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
  return code_point(group.substr(0, length));
}

bool regional_indicator(char32_t c) { return c >= 0x1f1e6 && c <= 0x1f1ff; }

// Whether a group starting with `c` takes two columns: the wide blocks of
// the scripts and pictographs the cases print.
bool two_columns(char32_t c) {
  return (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
         (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff00 && c <= 0xff60) ||
         (c >= 0x1f1e6 && c <= 0x1faff) || (c >= 0x20000 && c <= 0x3fffd) ||
         c == 0x27bf;  // the double curly loop, an emoji shown as one
}

// A word of pdftotext's listing as the groups a reader sees as one
// character, one string each: a base with the combining accents, variation
// selectors and skin tones after it, pictographs joined by a zero-width
// joiner, and a pair of regional indicators (a flag).
std::vector<std::string> characters_of(std::string word) {
  for (const auto& [entity, character] :
       {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
    for (std::size_t at; (at = word.find(entity)) != std::string::npos;) {
      word.replace(at, std::string(entity).size(), character);
    }
  }
  std::vector<std::string> points;
  for (const char byte : word) {
    if ((byte & 0xc0) == 0x80 && !points.empty()) {
      points.back() += byte;
    } else {
      points.emplace_back(1, byte);
    }
  }
  std::vector<std::string> groups;
  char32_t last = 0;
  bool lone_indicator = false;
  for (const std::string& point : points) {
    const char32_t c = code_point(point);
    const bool joins = (c >= 0x300 && c <= 0x36f) || c == 0x200d || (c >= 0xfe00 && c <= 0xfe0f) ||
                       (c >= 0x1f3fb && c <= 0x1f3ff) || last == 0x200d ||
                       (lone_indicator && regional_indicator(c));
    if (joins && !groups.empty()) {
      groups.back() += point;
      lone_indicator = false;
    } else {
      groups.push_back(point);
      lone_indicator = regional_indicator(c);
    }
    last = c;
  }
  return groups;
}

// What `command` (a poppler tool and its options) says of the PDF in a
// printer's job, which starts after the job header of the printer's
// language, at "%PDF"; empty when there is no PDF or the tool fails.
std::optional<std::string> read_pdf(const std::string& job, const fs::path& folder,
                                    std::vector<std::string> command) {
  const std::size_t start = job.find("%PDF");
  if (start == std::string::npos) return std::nullopt;
  const fs::path pdf = folder / "read.pdf";
  write_file(pdf, job.substr(start));
  command[0] = find_on_path(command[0]);
  command.push_back(pdf.string());
  // pdftotext writes to a file it is named, "-" for standard output.
  if (command[0].ends_with("pdftotext")) command.push_back("-");
  if (run_helper_into(command, folder / "read.txt") != 0) return std::nullopt;
  return read_file(folder / "read.txt");
}

// Each sheet of a PDF as its text rows that are not blank, in order: every
// word in the column its left edge lies in, at `pitch` points a column on
// the grid the fixed-pitch font's words lie on, its characters one column
// each, but for a CJK character or a pictograph (or a word of one character
// that spans two columns): that one takes two, the second `covered` in the
// row. So a character's column on paper is its column in the row. A word
// that starts in a column taken already, that spans more columns than its
// characters, or that starts left of the grid shows as "<overlap>",
// "<wide>" or "<margin>". The PDF
// printer's output starts with a job header of the printer language; the
// PDF itself starts at "%PDF".
std::optional<Sheets> pdf_sheets(const std::string& job, const fs::path& folder, double pitch,
                                 const std::string& covered = "") {
  const std::optional<std::string> read = read_pdf(job, folder, {"pdftotext", "-bbox"});
  if (!read) return std::nullopt;
  const std::string& listing = *read;
  Sheets sheets;
  std::size_t page = listing.find("<page");
  while (page != std::string::npos) {
    const std::size_t next = listing.find("<page", page + 1);
    const std::string words = listing.substr(page, next - page);
    struct Word {
      double top;
      double bottom;
      double left;
      double columns;  // the columns its box spans
      std::vector<std::string> characters;
    };
    std::vector<Word> listed;
    for (std::size_t at = words.find("<word"); at != std::string::npos;
         at = words.find("<word", at + 1)) {
      const std::size_t text = words.find('>', at) + 1;
      const std::string tag = words.substr(at, text - at);
      const double left = attribute(tag, "xMin");
      listed.push_back({attribute(tag, "yMin"), attribute(tag, "yMax"), left,
                        (attribute(tag, "xMax") - left) / pitch,
                        characters_of(words.substr(text, words.find("</word>", text) - text))});
    }
    // The grid: the fixed-pitch font's words start on it, glyphs narrower
    // than their cells up to half a column right of it. Its offset from the
    // leftmost word, to a tenth of a column, is the one most words share.
    double leftmost = 1e9;
    for (const Word& word : listed) leftmost = std::min(leftmost, word.left);
    std::map<long, int> offsets;
    for (const Word& word : listed) {
      ++offsets[std::lround(std::fmod(word.left - leftmost, pitch) / pitch * 10) % 10];
    }
    const auto shared = std::max_element(offsets.begin(), offsets.end(),
                                         [](auto a, auto b) { return a.second < b.second; });
    const long tenths = listed.empty() ? 0 : shared->first < 5 ? shared->first : shared->first - 10;
    const double grid = leftmost + static_cast<double>(tenths) * pitch / 10;
    // Rows by the middle of their words: each font has its own ascent, and
    // so its own top on the same baseline, but a row's words overlap far
    // more than a row and the next.
    std::sort(listed.begin(), listed.end(),
              [](const Word& a, const Word& b) { return a.top + a.bottom < b.top + b.bottom; });
    std::vector<std::map<long, const Word*>> rows;
    double row_middle = 0;
    double row_height = 0;
    for (const Word& word : listed) {
      const double middle = (word.top + word.bottom) / 2;
      if (rows.empty() || middle - row_middle > 0.4 * row_height) {
        rows.emplace_back();
        row_middle = middle;
        row_height = word.bottom - word.top;
      }
      // The column its left edge lies in: a glyph narrower than its cells
      // is centred in them.
      const long column = std::lround((word.left - grid) / pitch - 0.25);
      rows.back()[std::max(column, -1l)] = &word;
    }
    std::string text;
    for (const auto& row : rows) {
      std::vector<std::string> cells;
      for (const auto& [column, word] : row) {
        if (column < 0) {
          cells.push_back("<margin>");
        } else if (static_cast<std::size_t>(column) < cells.size()) {
          cells.push_back("<overlap>");
        } else {
          cells.resize(static_cast<std::size_t>(column), " ");
        }
        const double count = static_cast<double>(word->characters.size());
        double taken = 0;
        for (const std::string& character : word->characters) {
          cells.push_back(character);
          ++taken;
          if ((count == 1 && word->columns > 1.25) ||
              (count > 1 && two_columns(first_code_point(character)))) {
            cells.push_back(covered);
            ++taken;
          }
        }
        if (word->columns > taken + 0.25) cells.push_back("<wide>");
      }
      for (const std::string& cell : cells) text += cell;
      text += "\n";
    }
    sheets.push_back(text_rows(text));
    page = next;
  }
  return sheets;
}

// A line of pdfinfo's about a PDF: the text after `label` ("Page rot:"); of
// the first page's size, "W x H pts (name)" after "Page size:"..
std::string pdf_info(const std::string& job, const fs::path& folder, const std::string& label) {
  const std::string info = read_pdf(job, folder, {"pdfinfo"}).value_or("");
  const std::size_t at = info.find(label);
  if (at == std::string::npos) return "";
  const std::size_t begin = info.find_first_not_of(' ', at + label.size());
  return info.substr(begin, info.find('\n', begin) - begin);
}

// The names of the fonts a PDF embeds, as pdffonts lists them, without
// the subset's tag: "DejaVuSansMono", "Symbola".
std::vector<std::string> pdf_fonts(const std::string& job, const fs::path& folder) {
  const std::optional<std::string> listing = read_pdf(job, folder, {"pdffonts"});
  if (!listing) return {};
  std::vector<std::string> names;
  const std::vector<std::string> lines = split(*listing, "\n");
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::string name = lines[i].substr(0, lines[i].find(' '));
    if (!name.empty()) names.push_back(name.substr(name.find('+') + 1));
  }
  return names;
}

// The font families the system's font configuration holds, one a line, as
// fc-list (its path given) lists them; empty when it cannot.
std::string installed_families(const std::string& fc_list, const fs::path& folder) {
  if (run_helper_into({fc_list, ":", "family"}, folder / "families.txt") != 0) return "";
  return read_file(folder / "families.txt");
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
      // Valid UTF-8 throughout: accents, the euro, box drawing, and
      // characters past U+FFFF in the columns a terminal gives them: a
      // mathematical letter in one, an emoji in two.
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

// A file with bare LF line ends is drawn as its CR LF twin is: each line
// at the left, 60 lines a page, the margin at the top of each sheet.
TEST_F(RenderedPrint, LineFeedFileGivesTheSheetsOfItsCrLfTwin) {
  std::string unix_lines = long_lines();
  for (std::size_t at; (at = unix_lines.find("\r\n")) != std::string::npos;) {
    unix_lines.erase(at, 1);
  }
  write_file(spooler->folder() / "unix.txt", unix_lines);
  write_file(spooler->folder() / "dos.txt", long_lines());
  FakePrinter& printer = pdf_queue("office", "Letter");
  const std::optional<Sheets> twin =
      pdf_sheets(print_on(printer, "office", "dos.txt"), spooler->folder(), letter_pitch);
  const std::optional<Sheets> sheets =
      pdf_sheets(print_on(printer, "office", "unix.txt"), spooler->folder(), letter_pitch);
  ASSERT_TRUE(sheets.has_value() && twin.has_value());
  EXPECT_TRUE(same_sheets(*twin, stream_pages(long_lines())));
  EXPECT_TRUE(same_sheets(*sheets, *twin));
}

// Each group in the columns a terminal gives it, a bar after it where the
// next cell starts, drawn from a font that has it: the rows are the file's
// lines as a terminal shows them, written out by hand, a "~" for the second
// column of a wide group.
TEST_F(RenderedPrint, EachGroupTakesItsColumnsInAFontThatHasIt) {
  // Which fonts are there is fc-list's to tell: without it, none can be told.
  const std::string fc_list = find_on_path("fc-list");
  if (fc_list.empty()) GTEST_SKIP() << "fc-list is not installed (Debian package fontconfig)";
  const std::string families = installed_families(fc_list, spooler->folder());
  const struct {
    const char* name;
    std::string line;
    std::vector<std::vector<std::string>> readings;  // the rows, as pdftotext may give them
    std::string family;                              // as fc-list names it; empty: any
    std::string font;                                // as the PDF names it
  } cases[] = {
      // nroff's bold and underline: one column each, the text once.
      {"nroff", "N\bNA\bA _\bf|", {{"NA f|"}}, "", "DejaVuSansMono"},
      // A decomposed accent, given back as written or composed.
      {"accent",
       "cafe\xcc\x81|",
       {{"cafe\xcc\x81|"}, {"caf\xc3\xa9|"}},
       "DejaVu Sans Mono",
       "DejaVuSansMono"},
      {"CJK",
       "ab\xe4\xb8\xad\xe6\x96\x87|",
       {{"ab\xe4\xb8\xad~\xe6\x96\x87~|"}},
       "WenQuanYi Micro Hei",
       "WenQuanYiMicroHeiMono"},
      {"emoji", "a\xf0\x9f\x98\x80|", {{"a\xf0\x9f\x98\x80~|"}}, "DejaVu Sans", "DejaVuSans"},
      // A family: three pictographs joined, in two columns.
      {"joined",
       "a\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7|",
       {{"a\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7~|"}},
       "Symbola",
       "Symbola"},
      {"flag",
       "a\xf0\x9f\x87\xab\xf0\x9f\x87\xb7|",
       {{"a\xf0\x9f\x87\xab\xf0\x9f\x87\xb7~|"}},
       "Symbola",
       "Symbola"},
      // A letter a column, the Hebrew word right to left: as it stands, it
      // starts with its last letter.
      {"Hebrew",
       "a\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d|",
       {{"a\xd7\x9d\xd7\x95\xd7\x9c\xd7\xa9|"}},
       "DejaVu Sans",
       "DejaVuSans"},
      // Two columns from column 79 do not fit: the group goes on below.
      {"last column",
       std::string(79, 'x') + "\xe4\xb8\xad|",
       {{std::string(79, 'x'), "\xe4\xb8\xad~|"}},
       "WenQuanYi Micro Hei",
       "WenQuanYiMicroHeiMono"},
      // Characters that the fixed-pitch font's bold or oblique face has,
      // and not its regular one: drawn from an upright regular face.
      {"loop", "a\xe2\x9e\xbf|", {{"a\xe2\x9e\xbf~|"}}, "Symbola", "Symbola"},
      {"modifier", "a\xe1\xb4\xbd|", {{"a\xe1\xb4\xbd|"}}, "DejaVu Sans", "DejaVuSans"},
      // A character no font has: the replacement glyph in its column, the
      // character itself in the text.
      {"none", "a\xf3\xb0\x80\x80|", {{"a\xf3\xb0\x80\x80|"}}, "", "DejaVuSansMono"},
  };
  FakePrinter& printer = pdf_queue("office", "Letter");
  for (const auto& c : cases) {
    if (!c.family.empty() && families.find(c.family) == std::string::npos) {
      GTEST_SKIP() << c.name << ": the font " << c.family
                   << " is not installed (Debian packages fonts-dejavu-core, fonts-wqy-microhei, "
                      "fonts-symbola)";
    }
  }
  for (const auto& c : cases) {
    write_file(spooler->folder() / "groups.txt", c.line + "\r\n");
    const std::string job = print_on(printer, "office", "groups.txt");
    const std::optional<Sheets> sheets = pdf_sheets(job, spooler->folder(), letter_pitch, "~");
    ASSERT_TRUE(sheets.has_value()) << c.name;
    const bool as_written = std::any_of(c.readings.begin(), c.readings.end(),
                                        [&](const auto& rows) { return *sheets == Sheets{rows}; });
    EXPECT_TRUE(as_written) << c.name << ": " << testing::PrintToString(*sheets);
    const std::vector<std::string> fonts = pdf_fonts(job, spooler->folder());
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), c.font), fonts.end())
        << c.name << ": " << testing::PrintToString(fonts);
    // Nothing struck bold in a face of its own, nor slanted.
    for (const std::string& font : fonts) {
      for (const char* style : {"Bold", "Oblique", "Italic"}) {
        EXPECT_EQ(font.find(style), std::string::npos) << c.name << ": " << font;
      }
    }
  }
}

// The words of a file's text, as a text reader gives them, one blank
// between words: the marks pdftotext puts around a right-to-left run end
// a word too, as the blank after such a run goes inside them.
std::string words_of(const std::string& text) {
  std::string words;
  std::string word;
  const auto end_word = [&] {
    if (!word.empty()) words += (words.empty() ? "" : " ") + word;
    word.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // U+202A to U+202E: embeddings, overrides and their end.
    if (text.compare(i, 2, "\xe2\x80") == 0 && i + 2 < text.size() &&
        static_cast<unsigned char>(text[i + 2]) >= 0xaa &&
        static_cast<unsigned char>(text[i + 2]) <= 0xae) {
      i += 2;
      end_word();
    } else if (text[i] == ' ' || text[i] == '\n' || text[i] == '\f') {
      end_word();
    } else {
      word += text[i];
    }
  }
  end_word();
  return words;
}

// Lines that read right to left, each printed alone (a text reader takes a
// page's direction from most of its letters): each word copied out whole
// and in the order the line reads, by each way of reading the text, and
// the line set from the right edge. Right-to-left words in a listing of
// boxes read as they stand, from their last letter.
TEST_F(RenderedPrint, RightToLeftLinesReadRightToLeftAndCopyOutWhole) {
  const std::string shalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
  const std::string molash = "\xd7\x9d\xd7\x95\xd7\x9c\xd7\xa9";
  const std::string olam = "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d";
  const std::string salam = "\xd8\xa7\xd9\x84\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";
  const std::string alaykum = "\xd8\xb9\xd9\x84\xd9\x8a\xd9\x83\xd9\x85";
  std::string long_line;
  for (int i = 0; i < 10; ++i) long_line += shalom + " " + olam + " ";
  enum Edge { left, right };
  const struct {
    const char* name;
    std::string line;
    std::string words;               // as pdftotext and pdftotext -raw give them
    std::string plain;               // as pdftotext gives them, where it differs
    std::string layout;              // as pdftotext -layout gives them; empty: as plain
    std::vector<std::string> boxes;  // the first row's words as they stand
    Edge edge;
  } cases[] = {
      {"Hebrew word in a Latin line",
       "abc " + shalom + " def",
       "abc " + shalom + " def",
       "",
       "",
       {"abc", molash, "def"},
       left},
      {"Hebrew line", shalom + " " + olam, shalom + " " + olam, "", "", {}, right},
      {"Arabic line", salam + " " + alaykum, salam + " " + alaykum, "", "", {}, right},
      // Numbers left to right in the line; pdftotext's plain reading takes
      // the two as one run.
      {"Hebrew then numbers",
       shalom + " 123 45",
       shalom + " 123 45",
       shalom + " 45 123",
       shalom + " 45 123",
       {"45", "123", molash},
       right},
      {"brackets", shalom + " (" + olam + ")", "", shalom + " (" + olam + ")", "", {}, right},
      {"long line", long_line, long_line.substr(0, long_line.size() - 1), "", "", {}, right},
      // Characters in wide cells, and a bold word: each word one.
      {"CJK",
       "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6 \xe3\x81\x8b\xe3\x81\xaa",
       "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6 \xe3\x81\x8b\xe3\x81\xaa",
       "",
       "",
       {"\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6", "\xe3\x81\x8b\xe3\x81\xaa"},
       left},
      {"bold", "B\bBo\bol\bld\bd word", "Bold word", "", "", {"Bold", "word"}, left},
  };
  FakePrinter& printer = pdf_queue("office", "Letter");
  for (const auto& c : cases) {
    write_file(spooler->folder() / "line.txt", c.line + "\r\n");
    const std::string job = print_on(printer, "office", "line.txt");
    const std::string plain = c.plain.empty() ? c.words : c.plain;
    EXPECT_EQ(words_of(read_pdf(job, spooler->folder(), {"pdftotext"}).value_or("")), plain)
        << c.name;
    EXPECT_EQ(words_of(read_pdf(job, spooler->folder(), {"pdftotext", "-layout"}).value_or("")),
              c.layout.empty() ? plain : c.layout)
        << c.name;
    if (!c.words.empty()) {
      EXPECT_EQ(words_of(read_pdf(job, spooler->folder(), {"pdftotext", "-raw"}).value_or("")),
                c.words)
          << c.name;
    }
    read_back::SheetSize size;
    const std::vector<read_back::Sheet> sheets = read_back::sheets_of_listing(
        read_pdf(job, spooler->folder(), {"pdftotext", "-bbox"}).value_or(""), size);
    ASSERT_EQ(sheets.size(), 1u) << c.name;
    ASSERT_FALSE(sheets[0].empty()) << c.name;
    if (!c.boxes.empty()) {
      std::vector<std::string> boxes;
      for (const read_back::Word& word : sheets[0][0].boxes) boxes.push_back(word.text);
      EXPECT_EQ(boxes, c.boxes) << c.name;
    }
    // The generic PDF printer's printable area: 18 points in from each edge.
    for (const read_back::TextLine& row : sheets[0]) {
      if (c.edge == right) {
        EXPECT_NEAR(row.boxes.back().right, size.width - 18, 0.5) << c.name << ": " << row.words;
      } else {
        EXPECT_NEAR(row.boxes.front().left, 18, 0.5) << c.name << ": " << row.words;
      }
    }
    const std::size_t rows = c.name == std::string("long line") ? 2 : 1;
    EXPECT_EQ(sheets[0].size(), rows) << c.name;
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
  EXPECT_TRUE(pdf_info(sent[0], spooler->folder(), "Page size:").ends_with("(A4)"))
      << pdf_info(sent[0], spooler->folder(), "Page size:");
  EXPECT_EQ(spooler->jobs()[0].state, job_held);
}

// What cannot be drawn is not printed: the reason, and no job at all.
TEST_F(RenderedPrint, SheetsThatCannotBeDrawnMakeNoJob) {
  write_file(spooler->folder() / "long.txt", long_lines());
  FakePrinter& printer = pdf_queue("office", "Letter");
  // A font configuration with no font in it, and one whose only font is
  // proportional: fontconfig offers it for monospace all the same.
  write_file(spooler->folder() / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig/>\n");
  const fs::path proportional = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (access(proportional.c_str(), R_OK) != 0) {
    GTEST_SKIP() << proportional << " is not installed (Debian package fonts-dejavu-core)";
  }
  fs::create_directory(spooler->folder() / "proportional");
  fs::create_symlink(proportional, spooler->folder() / "proportional" / "DejaVuSans.ttf");
  write_file(spooler->folder() / "proportional.conf",
             "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" +
                 (spooler->folder() / "proportional").string() + "</dir>\n<cachedir>" +
                 (spooler->folder() / "font-cache").string() + "</cachedir>\n</fontconfig>\n");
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
      {"office",
       {"FONTCONFIG_FILE=" + (spooler->folder() / "proportional.conf").string()},
       "print: office: no fixed-pitch font found (DejaVu Sans Mono or another monospace "
       "font): the closest, DejaVu Sans, is proportional\r\n"},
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

// The same sheets through the spooler's other drivers: a PostScript printer
// on A4, and below, a driverless one's raster on A5. The PostScript printer
// gets each sheet as text in embedded fonts, never as a picture of the page:
// read back through ghostscript, every line is there, no page holds an
// image, whatever the sheet has (bold, underline, fallback fonts), and a
// sheet of 80 full columns adds at most 16 KB to the job, as the spooler's
// own text path does.
TEST_F(RenderedPrint, PostScriptPrinterIsSentEachSheetAsText) {
  const fs::path& folder = spooler->folder();
  write_file(folder / "long.txt", long_lines());
  write_file(folder / "short.txt", long_lines().substr(0, long_lines().find("\r\n") + 2));
  // Bold and underlined by overstrike, CJK, Hebrew and an emoji.
  write_file(folder / "mixed.txt",
             "B\bBo\bol\bld\bd _\bu_\bn_\bd_\be_\br \xe4\xb8\xad\xe6\x96\x87 "
             "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x98\x80 \xe4\xb8\xad\b\xe4\xb8\xad\r\n");
  FakePrinter& printer = spooler->add_driver_queue(
      "laser", {"-m", "drv:///sample.drv/generic.ppd", "-o", "PageSize=A4"});
  const std::string job = print_on(printer, "laser", "long.txt");
  EXPECT_TRUE(job.starts_with("%!PS")) << job.substr(0, 80);
  EXPECT_EQ(postscript_pages(job), 4);
  const std::string one_sheet = print_on(printer, "laser", "short.txt");
  EXPECT_EQ(postscript_pages(one_sheet), 1);
  // What the three sheets more add, beyond the job's prolog and fonts.
  EXPECT_LE((static_cast<double>(job.size()) - static_cast<double>(one_sheet.size())) / 3, 16000);

  for (const char* tool : {"ps2pdf", "pdfimages"}) {
    if (find_on_path(tool).empty()) {
      GTEST_SKIP() << "the PostScript printer's sheets were not read back: " << tool
                   << " is not installed (Debian packages ghostscript and poppler-utils)";
    }
  }
  const auto read_back = [&](const std::string& postscript) {
    write_file(folder / "job.ps", postscript);
    EXPECT_EQ(run_helper({find_on_path("ps2pdf"), "-dAutoRotatePages=/None",
                          (folder / "job.ps").string(), (folder / "job-ps.pdf").string()}),
              0);
    return read_file(folder / "job-ps.pdf");
  };
  const std::optional<read_back::Area> area =
      read_back::printable_area(read_file(folder / "ppd" / "laser.ppd"));
  ASSERT_TRUE(area.has_value());
  const std::optional<Sheets> sheets = pdf_sheets(read_back(job), folder, area->width / 80);
  ASSERT_TRUE(sheets.has_value());
  EXPECT_TRUE(same_sheets(*sheets, stream_pages(long_lines())));
  for (const std::string& postscript : {job, print_on(printer, "laser", "mixed.txt")}) {
    const std::string images =
        read_pdf(read_back(postscript), folder, {"pdfimages", "-list"}).value_or("no listing");
    // Only the listing's two lines of heading: no image on any page.
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;
  }
  const std::optional<std::string> mixed =
      read_pdf(read_back(print_on(printer, "laser", "mixed.txt")), folder, {"pdftotext"});
  ASSERT_TRUE(mixed.has_value());
  // The fallback fonts' glyphs come back without their text, as ghostscript
  // reads any PostScript font it made; the fixed-pitch font's have theirs.
  EXPECT_TRUE(mixed->starts_with("Bold under")) << *mixed;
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

// A sheet read as it stands on the paper: its text rows that are not blank,
// and where its first column starts, in points from the paper's edge that
// the rows start from.
struct TurnedSheet {
  std::vector<std::string> rows;
  double left;
};

// Each sheet of a PDF read with its text turned on the page as orientation
// `turn` turns it (3 upright; 4 a quarter turn counter-clockwise, its rows
// running up the page from the bottom edge; 5 a quarter turn clockwise,
// running down from the top; 6 upside down, running from the right edge
// leftwards), `pitch` points a column along its rows.
std::optional<std::vector<TurnedSheet>> turned_sheets(const std::string& job,
                                                      const fs::path& folder, int turn,
                                                      double pitch) {
  const std::optional<std::string> read = read_pdf(job, folder, {"pdftotext", "-bbox"});
  if (!read) return std::nullopt;
  const std::string& listing = *read;
  std::vector<TurnedSheet> sheets;
  for (std::size_t page = listing.find("<page"); page != std::string::npos;) {
    const std::size_t next = listing.find("<page", page + 1);
    const std::string words = listing.substr(page, next - page);
    const double width = attribute(words, "width");
    const double height = attribute(words, "height");
    // Each word's start along its row, and its row's place across the rows.
    struct Placed {
      double along;
      double across;
      std::vector<std::string> characters;
    };
    std::vector<Placed> placed;
    double leftmost = 1e9;
    for (std::size_t at = words.find("<word"); at != std::string::npos;
         at = words.find("<word", at + 1)) {
      const std::size_t text = words.find('>', at) + 1;
      const std::string tag = words.substr(at, text - at);
      const double x_min = attribute(tag, "xMin");
      const double y_min = attribute(tag, "yMin");
      const double x_max = attribute(tag, "xMax");
      const double y_max = attribute(tag, "yMax");
      const auto [along, across] = turn == 4   ? std::pair{height - y_max, x_min}
                                   : turn == 5 ? std::pair{y_min, width - x_max}
                                   : turn == 6 ? std::pair{width - x_max, height - y_max}
                                               : std::pair{x_min, y_min};
      placed.push_back(
          {along, across, characters_of(words.substr(text, words.find("</word>", text) - text))});
      leftmost = std::min(leftmost, along);
    }
    std::map<long, std::map<long, std::vector<std::string>>> rows;
    for (const auto& [along, across, characters] : placed) {
      rows[std::lround(across * 100)][std::lround((along - leftmost) / pitch)] = characters;
    }
    std::string text;
    for (const auto& [across, row] : rows) {
      std::vector<std::string> cells;
      for (const auto& [column, characters] : row) {
        cells.resize(static_cast<std::size_t>(column), " ");
        cells.insert(cells.end(), characters.begin(), characters.end());
      }
      for (const std::string& cell : cells) text += cell;
      text += "\n";
    }
    sheets.push_back({text_rows(text), leftmost});
    page = next;
  }
  return sheets;
}

// Saved page margins, in points from the paper's edge, move the grid's
// edge in where they are wider than the printer's own (18 points at the
// sides of Letter on the PDF printer), and leave the printer's where they
// are narrower or no number of points.
TEST_F(RenderedPrint, SavedPageMarginsMoveTheGridIn) {
  write_file(spooler->folder() / "long.txt", long_lines());
  const Sheets pages = stream_pages(long_lines());
  FakePrinter& printer = pdf_queue("office", "Letter");
  const struct {
    const char* instance;
    std::vector<std::string> options;
    double left;   // of column 0, in points from the paper's left edge
    double pitch;  // (612 - left margin - right margin) / 80
  } cases[] = {
      {"office/left", {"page-left=72"}, 72, (612 - 72 - 18) / 80.0},
      {"office/both", {"page-left=72", "page-right=90"}, 72, (612 - 72 - 90) / 80.0},
      {"office/narrow", {"page-left=9", "page-right=0"}, 18, letter_pitch},
      {"office/bad", {"page-left=-40", "page-right=wide"}, 18, letter_pitch},
  };
  for (const auto& c : cases) {
    spooler->save_options(c.instance, c.options);
    const std::optional<std::vector<TurnedSheet>> sheets =
        turned_sheets(print_on(printer, c.instance, "long.txt"), spooler->folder(), 3, c.pitch);
    ASSERT_TRUE(sheets.has_value()) << c.instance;
    ASSERT_EQ(sheets->size(), pages.size()) << c.instance;
    for (std::size_t sheet = 0; sheet < pages.size(); ++sheet) {
      EXPECT_EQ((*sheets)[sheet].rows, pages[sheet]) << c.instance << ", sheet " << sheet + 1;
      EXPECT_NEAR((*sheets)[sheet].left, c.left, c.left * 0.003) << c.instance;
    }
  }
}

// Margins that leave no room are a printer that cannot be had, as a paper
// with no printable area is: the reason, and no job.
TEST_F(RenderedPrint, SavedPageMarginsLeavingNoRoomMakeNoJob) {
  write_file(spooler->folder() / "long.txt", long_lines());
  FakePrinter& printer = pdf_queue("office", "Letter");
  spooler->save_options("office", {"page-left=300", "page-right=312"});
  const ToolResult result = run_tool(PRINT_PATH, print_run("office", "long.txt"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, check_printer);
  EXPECT_EQ(result.err,
            "print: office: cannot make the PDF document: the saved page margins leave no room "
            "on the paper\r\n");
  EXPECT_TRUE(spooler->jobs().empty());
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_FALSE(printer.received_anything());
}

// A saved orientation turns the sheets: on Letter paper (portrait, as the
// printer gets it) the rows run along the long side for a quarter turn,
// 80 columns of (792 - 36 - 36) / 80 = 9 points between the PDF printer's
// half-inch margins at top and bottom, and the spooler does not turn them
// a second time. The page handed to the spooler is drawn landscape-sized.
TEST_F(RenderedPrint, SavedOrientationTurnsTheSheetsOnThePaper) {
  write_file(spooler->folder() / "long.txt", long_lines());
  const Sheets pages = stream_pages(long_lines());
  FakePrinter& printer = pdf_queue("office", "Letter");
  const struct {
    const char* instance;
    std::vector<std::string> options;
    int turn;           // as the text stands on the printer's page
    const char* drawn;  // the size of the page handed to the spooler
    double left;        // of column 0, from the paper's edge the rows start at
    double pitch;
  } cases[] = {
      {"office/landscape", {"landscape=true"}, 4, "792 x 612 pts (letter)", 36, 9},
      {"office/four", {"orientation-requested=4"}, 4, "792 x 612 pts (letter)", 36, 9},
      {"office/five", {"orientation-requested=5"}, 5, "792 x 612 pts (letter)", 36, 9},
      // Upside down: its rows start from the paper's right edge, 18 points in.
      {"office/six", {"orientation-requested=6"}, 6, "612 x 792 pts (letter)", 18, letter_pitch},
      // The paper's bottom is the left of a sheet turned counter-clockwise:
      // (792 - 72 - 36) / 80 = 8.55 points a column.
      {"office/bottom", {"landscape", "page-bottom=72"}, 4, "792 x 612 pts (letter)", 72, 8.55},
  };
  for (const auto& c : cases) {
    spooler->save_options(c.instance, c.options);
    const std::string job = print_on(printer, c.instance, "long.txt");
    EXPECT_EQ(
        pdf_info(spooler->document(spooler->jobs().back().id), spooler->folder(), "Page size:"),
        c.drawn)
        << c.instance;
    EXPECT_EQ(pdf_info(job, spooler->folder(), "Page size:"), "612 x 792 pts (letter)")
        << c.instance;
    EXPECT_EQ(pdf_info(job, spooler->folder(), "Page rot:"), "0") << c.instance;
    const std::optional<std::vector<TurnedSheet>> sheets =
        turned_sheets(job, spooler->folder(), c.turn, c.pitch);
    ASSERT_TRUE(sheets.has_value()) << c.instance;
    ASSERT_EQ(sheets->size(), pages.size()) << c.instance;
    for (std::size_t sheet = 0; sheet < pages.size(); ++sheet) {
      EXPECT_EQ((*sheets)[sheet].rows, pages[sheet]) << c.instance << ", sheet " << sheet + 1;
      EXPECT_NEAR((*sheets)[sheet].left, c.left, c.left * 0.003) << c.instance;
    }
  }
}

// Where ink lies on a page that ghostscript rendered as a grey map (PGM) of
// `per_point` pixels a point: each band of rows with ink (a line of text),
// and across it each run of columns with ink, runs less than `gap` points
// apart taken as one (the letters of a word); in points from the top left.
struct Ink {
  double left;
  double right;
  double top;
  double bottom;
};
std::vector<std::vector<Ink>> ink_lines(const std::string& file, double per_point, double gap) {
  const std::optional<read_back::GreyMap> map = read_back::grey_map(file);
  if (!map) return {};
  const long width = map->width;
  const long height = map->height;
  const auto inked = [&map](long x, long y) { return map->inked(x, y); };
  std::vector<std::vector<Ink>> lines;
  for (long y = 0; y < height;) {
    const auto row_inked = [&](long row) {
      for (long x = 0; x < width; ++x) {
        if (inked(x, row)) return true;
      }
      return false;
    };
    if (!row_inked(y)) {
      ++y;
      continue;
    }
    long end = y;
    while (end < height && row_inked(end)) ++end;
    std::vector<Ink>& runs = lines.emplace_back();
    for (long x = 0; x < width; ++x) {
      bool column_inked = false;
      for (long row = y; row < end && !column_inked; ++row) column_inked = inked(x, row);
      if (!column_inked) continue;
      const double left = x / per_point;
      if (!runs.empty() && left - runs.back().right < gap) {
        runs.back().right = (x + 1) / per_point;
      } else {
        runs.push_back({left, (x + 1) / per_point, y / per_point, end / per_point});
      }
    }
    y = end;
  }
  return lines;
}

// The ruler (sheet_read_back.h) on each paper, on the generic PDF printer
// and on a PostScript printer: the grid fills the printable area that the
// queue's PPD file declares.
TEST_F(RenderedPrint, GridFillsThePrintableAreaOfEachPaper) {
  const fs::path& folder = spooler->folder();
  write_file(folder / "ruler.txt", read_back::ruler());
  const std::string ghostscript = find_on_path("gs");
  for (const std::string paper : {"Letter", "A4", "A5"}) {
    // The PDF printer's sheet, read back as text: where each word starts
    // and where its glyphs' advances take it.
    FakePrinter& pdf = pdf_queue("pdf-" + paper, paper);
    const std::string job = print_on(pdf, "pdf-" + paper, "ruler.txt");
    const std::optional<std::string> listing = read_pdf(job, folder, {"pdftotext", "-bbox"});
    ASSERT_TRUE(listing.has_value()) << paper;
    read_back::SheetSize size;
    const std::vector<read_back::Sheet> sheets = read_back::sheets_of_listing(*listing, size);
    ASSERT_EQ(sheets.size(), 1u) << paper;
    std::optional<read_back::Area> area =
        read_back::printable_area(read_file(folder / "ppd" / ("pdf-" + paper + ".ppd")));
    ASSERT_TRUE(area.has_value()) << paper;
    read_back::expect_ruler(sheets[0], *area, "PDF printer, " + paper);

    // The PostScript printer's sheet as it prints: its ink, rendered at 4
    // pixels a point, where a fixed-pitch font's bar stands in the middle
    // of its column.
    if (ghostscript.empty()) continue;
    const std::string queue = "postscript-" + paper;
    FakePrinter& postscript = spooler->add_driver_queue(
        queue, {"-m", "drv:///sample.drv/generic.ppd", "-o", "PageSize=" + paper});
    write_file(folder / "ruler.ps", print_on(postscript, queue, "ruler.txt"));
    ASSERT_EQ(run_helper({ghostscript, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw",
                          "-r288", "-sOutputFile=" + (folder / "ruler.pgm").string(),
                          (folder / "ruler.ps").string()}),
              0)
        << queue;
    area = read_back::printable_area(read_file(folder / "ppd" / (queue + ".ppd")));
    ASSERT_TRUE(area.has_value()) << queue;
    const double column = area->width / 80;
    const double line = area->height / 66;
    const std::vector<std::vector<Ink>> ink = ink_lines(read_file(folder / "ruler.pgm"), 4, column);
    ASSERT_EQ(ink.size(), 2u) << queue;
    ASSERT_EQ(ink[0].size(), 3u) << queue;
    ASSERT_EQ(ink[1].size(), 1u) << queue;
    const auto middle = [](const Ink& run) { return (run.left + run.right) / 2; };
    const double near = 0.003 * area->width;
    const double near_down = 0.003 * area->height;
    EXPECT_NEAR(middle(ink[0][0]), area->left + column / 2, near) << queue;
    EXPECT_NEAR(middle(ink[0][2]), area->left + 79.5 * column, near) << queue;
    EXPECT_NEAR(middle(ink[1][0]), area->left + column / 2, near) << queue;
    // The word's ink inside its ten columns.
    EXPECT_GE(ink[0][1].left, area->left + 35 * column - near) << queue;
    EXPECT_LE(ink[0][1].right, area->left + 45 * column + near) << queue;
    EXPECT_GT(ink[0][1].right - ink[0][1].left, 9 * column) << queue;
    // 62 lines between the two, the first in the area's fourth line, the
    // last in its last.
    EXPECT_NEAR((ink[1][0].top - ink[0][0].top) / 62, line, 0.003 * line) << queue;
    EXPECT_GE(ink[0][0].top, area->top + 3 * line - near_down) << queue;
    EXPECT_LE(ink[0][0].bottom, area->top + 4 * line + near_down) << queue;
    EXPECT_GE(ink[1][0].top, area->top + 65 * line - near_down) << queue;
    EXPECT_LE(ink[1][0].bottom, area->top + area->height + near_down) << queue;
  }
  if (ghostscript.empty()) {
    GTEST_SKIP() << "the PostScript printer's sheets were not read: gs is not installed "
                    "(Debian package ghostscript)";
  }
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
  const std::string size = pdf_info(job, spooler->folder(), "Page size:");
  EXPECT_TRUE(size.ends_with("(letter)") || size.ends_with("(A4)")) << size;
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
    const DocumentEndFault stall(*spooler, DocumentEndFault::Fault::stall);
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

// The runs of rows with ink between `left` and `right` (in points) on a
// page of `per_point` pixels a point, top down: [top, bottom) in points.
std::vector<std::pair<double, double>> ink_rows(const read_back::GreyMap& grey, double per_point,
                                                double left, double right) {
  std::vector<std::pair<double, double>> runs;
  bool in_run = false;
  for (long y = 0; y < grey.height; ++y) {
    bool row_inked = false;
    for (long x = std::lround(left * per_point); x < std::lround(right * per_point) && !row_inked;
         ++x) {
      row_inked = grey.inked(x, y);
    }
    if (row_inked && !in_run) runs.emplace_back(y / per_point, 0);
    if (row_inked) runs.back().second = (y + 1) / per_point;
    in_run = row_inked;
  }
  return runs;
}

// A mark with no precomposed form over a capital: shaped, it is moved up
// off the letter (the font's marks sit at the height of a small letter),
// so its ink stands apart above the letter's, and the letter's is where
// the same letter alone has it.
TEST_F(RenderedPrint, MarkOverACapitalStandsAboveIt) {
  const std::string ghostscript = find_on_path("gs");
  if (ghostscript.empty()) GTEST_SKIP() << "gs is not installed (Debian package ghostscript)";
  FakePrinter& printer = pdf_queue("office", "Letter");
  const fs::path& folder = spooler->folder();
  // X with U+0301, Q with U+0303, M with U+0308, then each letter alone.
  write_file(folder / "marks.txt", "X\xcc\x81 Q\xcc\x83 M\xcc\x88 X Q M\r\n");
  const std::string job = print_on(printer, "office", "marks.txt");
  ASSERT_NE(job.find("%PDF"), std::string::npos);
  write_file(folder / "marks.pdf", job.substr(job.find("%PDF")));
  ASSERT_EQ(run_helper({ghostscript, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw",
                        "-r288", "-sOutputFile=" + (folder / "marks.pgm").string(),
                        (folder / "marks.pdf").string()}),
            0);
  const std::string map = read_file(folder / "marks.pgm");
  const std::optional<read_back::GreyMap> read = read_back::grey_map(map);
  ASSERT_TRUE(read.has_value());
  const read_back::GreyMap& grey = *read;
  // The generic PDF printer's grid starts 18 points in.
  const auto rows_of = [&grey](int column) {
    return ink_rows(grey, 4, 18 + column * letter_pitch, 18 + (column + 1) * letter_pitch);
  };
  for (int column = 0; column < 6; column += 2) {
    const auto marked = rows_of(column);
    const auto alone = rows_of(column + 6);
    ASSERT_EQ(alone.size(), 1u) << column;
    ASSERT_EQ(marked.size(), 2u) << column;
    EXPECT_LT(marked[0].second, alone[0].first) << column;
    EXPECT_NEAR(marked[1].first, alone[0].first, 0.5) << column;
    EXPECT_NEAR(marked[1].second, alone[0].second, 0.5) << column;
  }
}

// A file with nothing to draw, as the manual page has it: one blank sheet,
// so that the job still has its page; not one for each NUL.
TEST_F(RenderedPrint, FileWithNothingToDrawIsOneBlankSheet) {
  FakePrinter& printer = pdf_queue("office", "Letter");
  for (const std::string& file : {std::string(), std::string(200000, '\0')}) {
    write_file(spooler->folder() / "nothing.txt", file);
    const std::string job = print_on(printer, "office", "nothing.txt");
    EXPECT_EQ(pdf_info(job, spooler->folder(), "Pages:"), "1") << file.size();
    const std::optional<Sheets> sheets = pdf_sheets(job, spooler->folder(), letter_pitch);
    ASSERT_TRUE(sheets.has_value()) << file.size();
    EXPECT_EQ(sheets->size(), 1u) << file.size();
    EXPECT_TRUE(sheets->empty() || sheets->front().empty()) << testing::PrintToString(*sheets);
  }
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
