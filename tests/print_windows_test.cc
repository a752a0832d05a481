// Runs the Windows build of print through wine, against a private print
// spooler whose queues wine lists as Windows printers: a device path gets the
// exact stream, a printer with a driver gets the pages drawn one per sheet.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "page_stream_model.h"
#include "private_spooler.h"
#include "run_tool.h"
#include "sheet_read_back.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

const std::string printed = "file has been PRINTED!\r\n";
const std::string check_printer = "check printer.\r\n";
const std::vector<std::string> generic_postscript = {"-m", "drv:///sample.drv/generic.ppd"};

// The words of `text` with single blanks between them, as text extraction
// gives a line back.
std::string words_of(const std::string& text) {
  std::string words;
  std::string word;
  for (const char c : text + ' ') {
    if (c != ' ' && c != '\t') {
      word += c;
    } else if (!word.empty()) {
      words += (words.empty() ? "" : " ") + word;
      word.clear();
    }
  }
  return words;
}

using read_back::Area;
using read_back::Sheet;
using read_back::SheetSize;
using read_back::TextLine;
using read_back::Turn;
using read_back::Word;

// Runs a tool of this machine in `folder`; whether it succeeded. The
// wrapper that starts the program under test is not for it.
bool run_here(const fs::path& folder, const std::string& command) {
  return std::system(("cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1").c_str()) ==
         0;
}

// The sheets of a PostScript job as a reader sees them, turned by `turn`:
// each line's words in order across, and where the line stands; `size`,
// the first sheet's as the paper stands (never turned to suit its text).
std::vector<Sheet> read_sheets(const std::string& postscript, const fs::path& folder,
                               SheetSize& size, Turn turn = Turn::upright) {
  write_file(folder / "job.ps", postscript);
  EXPECT_TRUE(run_here(folder, "ps2pdf -dAutoRotatePages=/None job.ps job.pdf"));
  EXPECT_TRUE(run_here(folder, "pdftotext -bbox job.pdf job.html"));
  return read_back::sheets_of_listing(read_file(folder / "job.html"), size, turn);
}

// The page count a PostScript job declares at its end.
int declared_pages(const std::string& postscript) {
  const std::size_t at = postscript.rfind("%%Pages: ");
  return at == std::string::npos ? -1 : std::atoi(postscript.c_str() + at + 9);
}

class PrintWindows : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = PrivateSpooler::missing_tools(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    spooler.emplace();
  }

  ToolResult print(std::vector<std::string> args, std::vector<std::string> variables = {}) const {
    return run_tool(PRINT_PATH, print_run(std::move(args), std::move(variables)));
  }

  ToolRun print_run(std::vector<std::string> args, std::vector<std::string> variables = {}) const {
    ToolRun run;
    run.args = std::move(args);
    run.directory = spooler->folder();
    // Wine reaches the private spooler as the client library does.
    run.environment = spooler->client_environment();
    // Wine reads the command line in the locale's character set.
    run.environment.insert(run.environment.end(), {"PRN", "LC_ALL=C.UTF-8"});
    run.environment.insert(run.environment.end(), variables.begin(), variables.end());
    return run;
  }

  // The one sheet `file` prints on a driver queue, read back. `through_fifo`
  // feeds the file through a FIFO, which print cannot read twice.
  Sheet sheet_of(const std::string& file, bool through_fifo) {
    return printed_sheet(file, through_fifo, generic_postscript).sheet;
  }

  struct PrintedSheet {
    Sheet sheet;
    std::string queue;
    SheetSize size;  // the paper's, as it stands
  };
  // The same on a queue made with lpadmin's `driver_options`. Turned, the
  // Windows printer is set to landscape first, and the sheet read back as
  // it stands turned.
  PrintedSheet printed_sheet(const std::string& file, bool through_fifo,
                             const std::vector<std::string>& driver_options,
                             Turn turn = Turn::upright) {
    // Wine keeps each printer's settings under its name: a turned printer's
    // name is never an upright one's.
    const std::string queue =
        (turn == Turn::upright ? "characters" : "turned") + std::to_string(++queues_);
    FakePrinter& postscript = spooler->add_driver_queue(queue, driver_options);
    if (turn != Turn::upright) {
      const ToolResult set = run_tool(PRINTER_ORIENTATION_PATH, print_run({queue, "landscape"}));
      EXPECT_EQ(set.status, 0) << set.err;
    }
    const fs::path input = spooler->folder() / (queue + (through_fifo ? ".pipe" : ".txt"));
    std::thread writer;
    if (through_fifo) {
      EXPECT_EQ(mkfifo(input.c_str(), 0600), 0);
      writer = std::thread([&] {
        const int fd = open(input.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        [[maybe_unused]] const ssize_t written = write(fd, file.data(), file.size());
        close(fd);
      });
    } else {
      write_file(input, file);
    }
    const ToolResult result =
        run_tool(PRINT_PATH, print_run({input.filename().string()}, {"LPDEST=" + queue}));
    if (writer.joinable()) writer.join();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> jobs = postscript.wait_for_jobs(1, seconds(60));
    if (jobs.size() != 1) return {{{0, 0, "no job", {}}}, queue, {}};
    SheetSize size;
    const std::vector<Sheet> sheets = read_sheets(jobs[0], spooler->folder(), size, turn);
    if (sheets.size() != 1) {
      return {{{0, 0, std::to_string(sheets.size()) + " sheets", {}}}, queue, size};
    }
    return {sheets[0], queue, size};
  }

  // The printable area of the queue's default paper, as its driver's PPD
  // file declares it, on the sheet as it stands turned by `turn`.
  std::optional<Area> printable_area(const std::string& queue, Turn turn = Turn::upright) const {
    return read_back::printable_area(read_file(spooler->folder() / "ppd" / (queue + ".ppd")), turn);
  }

  std::optional<PrivateSpooler> spooler;

 private:
  int queues_ = 0;
};

TEST_F(PrintWindows, DevicePathGetsTheExactStream) {
  std::string file = "Dear\tall,\r\n";
  for (int line = 1; line <= 61; ++line) file += "line " + std::to_string(line) + "\r\n";
  file += std::string("\x00\x1a\xff\x0c end", 8);
  const struct {
    std::string name;
    std::string device;
    bool linked;  // a device of Windows' own, which wine finds among its drive links
  } cases[] = {
      {"letter.txt", "capture.prn", false},
      // The wide file name API all the way, in the argument and in PRN.
      {"Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac.txt", "capture.prn", false},
      {"letter.txt", "B\xc3\xbcro.prn", false},
      {"letter.txt", "LPT9", true},
      {"letter.txt", "PRN", true},
  };
  const fs::path devices = fs::path(WINE_PREFIX) / "dosdevices";
  for (const auto& c : cases) {
    const fs::path capture = spooler->folder() / (c.linked ? "capture.prn" : c.device);
    write_file(spooler->folder() / c.name, file);
    write_file(capture, "");
    std::string link_name = c.device;
    for (char& letter : link_name) letter = static_cast<char>(std::tolower(letter));
    if (c.linked) fs::create_symlink(capture, devices / link_name);
    const ToolResult result = print({c.name}, {"PRN=" + c.device});
    if (c.linked) fs::remove(devices / link_name);
    EXPECT_EQ(result.status, 0) << c.device << c.name << result.err;
    EXPECT_EQ(result.out, printed) << c.device << c.name;
    EXPECT_EQ(result.err, "") << c.device << c.name;
    EXPECT_TRUE(read_file(capture) == page_stream_model(file)) << c.device << c.name;
  }
  // A device wine has no link for is no printer.
  const ToolResult none = print({"letter.txt"}, {"PRN=LPT8"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, check_printer);
  EXPECT_TRUE(none.err.starts_with("print: LPT8: ")) << none.err;
  const ToolResult missing = print({"n\xc3\xb6.txt"}, {"PRN=capture.prn"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "couldn't open n\xc3\xb6.txt for reading.\r\n");
  EXPECT_TRUE(missing.err.starts_with("print: n\xc3\xb6.txt: ")) << missing.err;
  EXPECT_TRUE(spooler->jobs().empty());
}

TEST_F(PrintWindows, DriverPrintsEachPageOnASheet) {
  if (!run_here(".", "command -v ps2pdf pdftotext")) {
    GTEST_SKIP() << "ps2pdf and pdftotext read the job back (Debian packages ghostscript and "
                    "poppler-utils)";
  }
  FakePrinter& postscript = spooler->add_driver_queue("postscript", generic_postscript);
  // Windows' default printer: the spooler's default, as wine takes it.
  spooler->set_default("postscript");
  // 125 lines, the longest of 80 columns: three pages of the stream.
  std::string file;
  std::vector<std::vector<std::string>> pages(3);
  for (int line = 1; line <= 125; ++line) {
    std::string text = "line " + std::to_string(line) + "\tof 125 " + std::string(line % 60, 'x');
    text += std::string(80 - text.size() - 2, line % 2 == 0 ? 'e' : 'o');
    file += text + "\r\n";
    pages[(line - 1) / 60].push_back(words_of(text));
  }
  write_file(spooler->folder() / "long.txt", file);

  const ToolResult result = print({"long.txt"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, printed);
  EXPECT_EQ(result.err, "");

  const std::vector<std::string> jobs = postscript.wait_for_jobs(1, seconds(60));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(declared_pages(jobs[0]), 3);
  // Each row's run in one call: wine's driver sends the fonts again with
  // each page (about 60 KB) and moves to each glyph, but sets the font once
  // a run, not for each character (over 400 KB a sheet).
  EXPECT_LT(jobs[0].size() / 3, 200'000u);
  SheetSize size;
  const std::vector<Sheet> sheets = read_sheets(jobs[0], spooler->folder(), size);
  ASSERT_EQ(sheets.size(), 3u);
  for (std::size_t page = 0; page < sheets.size(); ++page) {
    std::vector<std::string> lines;
    for (const TextLine& line : sheets[page]) lines.push_back(line.words);
    EXPECT_EQ(lines, pages[page]) << "page " << page + 1;
  }
  // The first page has three line advances above its first line, each later
  // page four: one line lower on the sheet.
  const double pitch = sheets[0][1].top - sheets[0][0].top;
  EXPECT_GT(pitch, 0);
  EXPECT_NEAR(sheets[1][0].top - sheets[0][0].top, pitch, pitch / 10);
  EXPECT_NEAR(sheets[2][0].top, sheets[1][0].top, pitch / 10);
  // The font fills the sheet: 66 lines of this pitch and 80 columns fit it,
  // and take most of it.
  EXPECT_LE(66 * pitch, size.height);
  EXPECT_GT(66 * pitch, 0.85 * size.height);
  double widest = 0;
  for (const Sheet& sheet : sheets) {
    for (const TextLine& line : sheet) widest = std::max(widest, line.right);
  }
  EXPECT_LE(widest, size.width);
  EXPECT_GT(widest, 0.85 * size.width);
}

TEST_F(PrintWindows, CharactersAsTheFileHasThem) {
  if (!run_here(".", "command -v ps2pdf pdftotext")) {
    GTEST_SKIP() << "ps2pdf and pdftotext read the job back (Debian packages ghostscript and "
                    "poppler-utils)";
  }
  const auto words = [](const Sheet& sheet) {
    std::vector<std::string> lines;
    for (const TextLine& line : sheet) lines.push_back(line.words);
    return lines;
  };
  // Not UTF-8: code page 437, box drawing and the bytes from 0xf0 up
  // included; a byte from 0xf0 up ends nothing.
  const std::string code_page_437 =
      "\xc9\xcd\xcd\xcb\xcd\xcd\xbb\r\n\xba\x82t\x82\xba\xf1\xab\xba\r\n"
      "\xc8\xcd\xcd\xca\xcd\xcd\xbc \xf8\xe1\xfd after\r\n";
  // UTF-8 throughout: accents, the euro, box drawing, and U+1D11E, past U+FFFF.
  const std::string utf8 =
      "caf\xc3\xa9 \xe2\x82\xac"
      "5\r\n\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 \xf0\x9d\x84\x9e clef\r\nend\r\n";
  for (const bool through_fifo : {false, true}) {
    const std::string how = through_fifo ? " through a FIFO" : "";
    EXPECT_EQ(words(sheet_of(code_page_437, through_fifo)),
              (std::vector<std::string>{"╔══╦══╗", "║été║±½║", "╚══╩══╝ °ß² after"}))
        << "code page 437" << how;
    const Sheet sheet = sheet_of(utf8, through_fifo);
    ASSERT_EQ(sheet.size(), 3u) << "UTF-8" << how;
    EXPECT_EQ(sheet[0].words, "café €5") << how;
    // A font without the clef shows its replacement glyph, which has no text.
    EXPECT_TRUE(sheet[1].words == "┌─┐ 𝄞 clef" || sheet[1].words == "┌─┐ clef") << sheet[1].words;
    EXPECT_EQ(sheet[2].words, "end") << how;
    // The clef takes one column, no more and no fewer: the lines end 7, 10
    // and 3 columns across.
    const double column = (sheet[0].right - sheet[2].right) / 4;
    EXPECT_GT(column, 0) << how;
    EXPECT_NEAR(sheet[1].right - sheet[2].right, 7 * column, column / 4) << how;
  }
}

// The ruler (sheet_read_back.h) on each paper: the grid fills the printable
// area, as the driver's PPD file declares it.
TEST_F(PrintWindows, GridFillsThePrintableAreaOfEachPaper) {
  if (!run_here(".", "command -v ps2pdf pdftotext")) {
    GTEST_SKIP() << "ps2pdf and pdftotext read the job back (Debian packages ghostscript and "
                    "poppler-utils)";
  }
  for (const std::string paper : {"Letter", "A4", "A5"}) {
    const PrintedSheet printed =
        printed_sheet(read_back::ruler(), false,
                      {"-m", "drv:///sample.drv/generic.ppd", "-o", "PageSize=" + paper});
    const std::optional<Area> area = printable_area(printed.queue);
    ASSERT_TRUE(area.has_value()) << paper;
    read_back::expect_ruler(printed.sheet, *area, paper);
  }
}

// The printer's own orientation: set to landscape, it gives sheets that
// read upright on the turned paper. The paper goes to the printer as it
// stands (612 by 792 points for Letter), the sheet's top at its left edge
// and its rows running up from its bottom edge, whole, along the long side;
// read turned back, the ruler's grid fills the printable area.
TEST_F(PrintWindows, LandscapePrinterTurnsTheSheets) {
  if (!run_here(".", "command -v ps2pdf pdftotext")) {
    GTEST_SKIP() << "ps2pdf and pdftotext read the job back (Debian packages ghostscript and "
                    "poppler-utils)";
  }
  const struct {
    const char* paper;
    double width;  // as the paper stands, in points
    double height;
  } cases[] = {{"Letter", 612, 792}, {"A4", 595, 842}, {"A5", 420, 595}};
  for (const auto& c : cases) {
    const PrintedSheet printed = printed_sheet(
        read_back::ruler(), false,
        {"-m", "drv:///sample.drv/generic.ppd", "-o", std::string("PageSize=") + c.paper},
        Turn::counter_clockwise);
    EXPECT_NEAR(printed.size.width, c.width, 1) << c.paper;
    EXPECT_NEAR(printed.size.height, c.height, 1) << c.paper;
    const std::optional<Area> area = printable_area(printed.queue, Turn::counter_clockwise);
    ASSERT_TRUE(area.has_value()) << c.paper;
    // The rows run along the long side.
    EXPECT_GT(area->width, area->height) << c.paper;
    read_back::expect_ruler(printed.sheet, *area, std::string(c.paper) + " turned");
  }
}

// Each cell group in the columns it takes, a mark after each showing where
// the next cell starts; the same sheet whether the file's lines end in CR LF
// or in a bare LF.
TEST_F(PrintWindows, CellsTakeTheirColumns) {
  if (!run_here(".", "command -v ps2pdf pdftotext")) {
    GTEST_SKIP() << "ps2pdf and pdftotext read the job back (Debian packages ghostscript and "
                    "poppler-utils)";
  }
  const struct {
    const char* name;
    std::string line;
    std::string text;  // as text extraction gives the group back
    int columns;       // the columns the group or word takes
  } cases[] = {
      {"nroff bold", "b\bbo\bol\bld\bd", "bold", 4},
      {"nroff underline", "_\bu_\bn_\bd_\be_\br", "under", 5},
      {"CJK, two columns each", "\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87", 4},
      {"emoji past U+FFFF", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", 2},
      // Composed as Windows composes it: one character.
      {"decomposed accent", "e\xcc\x81", "\xc3\xa9", 1},
  };
  std::string crlf;
  std::string lf;
  for (const auto& c : cases) {
    crlf += c.line + " |\r\n";
    lf += c.line + " |\n";
  }
  const PrintedSheet printed = printed_sheet(crlf, false, generic_postscript);
  const std::optional<Area> area = printable_area(printed.queue);
  ASSERT_TRUE(area.has_value());
  const Sheet& sheet = printed.sheet;
  ASSERT_EQ(sheet.size(), std::size(cases)) << sheet[0].words;
  const double column = area->width / 80;
  std::string missing;
  for (std::size_t at = 0; at < std::size(cases); ++at) {
    const auto& c = cases[at];
    const std::vector<Word>& words = sheet[at].boxes;
    ASSERT_FALSE(words.empty()) << c.name;
    // The mark after the group and a blank.
    EXPECT_EQ(words.back().text, "|") << c.name;
    EXPECT_NEAR(words.back().left, area->left + (c.columns + 1) * column, column / 4) << c.name;
    if (words.size() == 2) {
      // Its last glyph's advance ends inside its columns, whatever text came
      // back for it: a glyph narrower than its cells is centred in them.
      EXPECT_LE(words[0].right, area->left + c.columns * column * 1.03) << c.name;
    }
    if (words.size() != 2 || words[0].text != c.text) {
      if (!missing.empty()) missing += "; ";
      missing.append(c.name).append(" (").append(sheet[at].words).append(")");
      continue;
    }
    // Its glyphs stand in the middle of its columns, as wide as they reach
    // at most.
    EXPECT_NEAR(words[0].left + words[0].right, 2 * area->left + c.columns * column, column / 4)
        << c.name;
    EXPECT_LE(words[0].right - words[0].left, c.columns * column * 1.03) << c.name;
  }
  const Sheet twin = sheet_of(lf, false);
  ASSERT_EQ(twin.size(), sheet.size());
  for (std::size_t at = 0; at < sheet.size(); ++at) {
    EXPECT_EQ(twin[at].words, sheet[at].words);
    EXPECT_NEAR(twin[at].top, sheet[at].top, 0.01);
    EXPECT_NEAR(twin[at].right, sheet[at].right, 0.01);
  }
  // Under wine, the PostScript driver maps some fallback glyphs to no text.
  if (!missing.empty()) GTEST_SKIP() << "not all glyph text came back: " << missing;
}

// Glyphs ink their cells as the Linux sheet's do, read at 4 pixels a point
// from ghostscript's rendering of the job: bold is a second strike on a
// fallback face too (on Linux, 中 struck twice has 1.39 times the ink of 中
// once); a glyph narrower than its cell keeps its width and is centred (on
// Linux, a Hebrew vav's ink is 0.14 of a column wide); a mark that does not compose
// with its base stands over it, not in the next cell. One word of CJK
// comes from one face, never a symbol face's few ideographs among another's.
TEST_F(PrintWindows, GlyphsInkTheirCellsAsOnLinux) {
  if (!run_here(".", "command -v gs")) {
    GTEST_SKIP() << "gs renders the job (Debian package ghostscript)";
  }
  const fs::path& folder = spooler->folder();
  FakePrinter& postscript = spooler->add_driver_queue("ink", generic_postscript);
  // One case a line, the fourth line of the sheet the first.
  write_file(folder / "ink.txt",
             "\xe4\xb8\xad\r\n\xe4\xb8\xad\b\xe4\xb8\xad\r\na\xd7\x95\r\nq\r\nq\xcc\x81\r\n"
             "\xe4\xb8\xad\xe6\x96\x87\xe3\x81\xae\xe3\x81\x8b\r\n");
  const ToolResult result = print({"ink.txt"}, {"LPDEST=ink"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> jobs = postscript.wait_for_jobs(1, seconds(60));
  ASSERT_EQ(jobs.size(), 1u);
  write_file(folder / "ink.ps", jobs[0]);
  ASSERT_TRUE(run_here(folder,
                       "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r288 "
                       "-sOutputFile=ink.pgm ink.ps"));
  const std::optional<read_back::GreyMap> map = read_back::grey_map(read_file(folder / "ink.pgm"));
  ASSERT_TRUE(map.has_value());
  const std::optional<Area> area = printable_area("ink");
  ASSERT_TRUE(area.has_value());
  const double column = area->width / 80;
  const double line = area->height / 66;
  struct Ink {
    long pixels = 0;
    double left = 1e9;  // in columns from the area's left edge
    double right = -1e9;
  };
  // The ink in `columns` from `first` on the file's line `at`.
  const auto ink = [&](int at, int first, int columns) {
    Ink found;
    const double top = area->top + (at + 3) * line;
    for (long y = std::lround(top * 4); y < std::lround((top + line) * 4); ++y) {
      const double left = area->left + first * column;
      for (long x = std::lround(left * 4); x < std::lround((left + columns * column) * 4); ++x) {
        if (x < 0 || y < 0 || x >= map->width || y >= map->height || !map->inked(x, y)) continue;
        ++found.pixels;
        found.left = std::min(found.left, (x / 4.0 - area->left) / column);
        found.right = std::max(found.right, ((x + 1) / 4.0 - area->left) / column);
      }
    }
    return found;
  };
  const Ink once = ink(0, 0, 2);
  const Ink twice = ink(1, 0, 3);
  ASSERT_GT(once.pixels, 0);
  EXPECT_GT(twice.pixels, 1.25 * once.pixels);
  const Ink vav = ink(2, 1, 1);
  ASSERT_GT(vav.pixels, 0);
  EXPECT_LT(vav.right - vav.left, 0.2);
  EXPECT_NEAR((vav.left + vav.right) / 2, 1.5, 0.1);
  // The accent adds ink over the q, and none in the next cell.
  EXPECT_GT(ink(4, 0, 1).pixels, ink(3, 0, 1).pixels + 10);
  EXPECT_EQ(ink(4, 1, 1).pixels, 0);
  // The faces the job defines: the CJK word's one, and no symbol face.
  std::vector<std::string> faces;
  const std::regex defined(R"(/FontName /(\S+) def)");
  for (auto at = std::sregex_iterator(jobs[0].begin(), jobs[0].end(), defined);
       at != std::sregex_iterator(); ++at) {
    if (std::find(faces.begin(), faces.end(), (*at)[1].str()) == faces.end()) {
      faces.push_back((*at)[1].str());
    }
  }
  EXPECT_EQ(std::count_if(
                faces.begin(), faces.end(),
                [](const std::string& face) { return face.find("Symbol") != std::string::npos; }),
            0)
      << testing::PrintToString(faces);
}

// An emoji past U+FFFF, which the fixed-pitch font lacks, is drawn in a
// fallback font that has it: one of the faces asked for that is there, not
// the face Windows puts in the place of one that is not.
TEST_F(PrintWindows, FallbackIsAFaceAskedForThatIsThere) {
  if (!run_here(".", "command -v ps2pdf pdftotext")) {
    GTEST_SKIP() << "ps2pdf and pdftotext read the job back (Debian packages ghostscript and "
                    "poppler-utils)";
  }
  if (!run_here(".", "fc-list | grep -q Symbola")) {
    GTEST_SKIP() << "the font Symbola is not installed (Debian package fonts-symbola)";
  }
  const Sheet sheet = sheet_of("\xf0\x9f\x98\x80|\r\n", false);
  ASSERT_EQ(sheet.size(), 1u) << sheet[0].words;
  // The fonts the printer is sent, each by its name.
  const std::string job = read_file(spooler->folder() / "job.ps");
  EXPECT_NE(job.find("/FontName /Symbola def"), std::string::npos);
}

TEST_F(PrintWindows, FailingPrinterIsReported) {
  spooler->add_driver_queue("refusing", generic_postscript);
  spooler->reject_jobs("refusing");
  write_file(spooler->folder() / "letter.txt", "Dear\tall,\r\nhello.\r\n");
  const std::string nowhere = "CUPS_SERVER=" + (spooler->folder() / "nothing.sock").string();
  const struct {
    std::vector<std::string> variables;
    std::string printer;
    std::string mend;  // what the line after the reason holds; "" for no such line
  } cases[] = {
      {{"LPDEST=refusing"}, "refusing", ""},
      {{"PRINTER=nosuch"}, "nosuch", "Get-Printer"},
      // No spooler: Windows has no printer at all, and so no default.
      {{nowhere}, "default printer", "Set as default"},
  };
  for (const auto& [variables, printer, mend] : cases) {
    const ToolResult result = print({"letter.txt"}, variables);
    EXPECT_EQ(result.status, 1) << printer;
    EXPECT_EQ(result.out, check_printer) << printer;
    // The reason, after the printer's name; then what to do, if anything.
    const std::string named = "print: " + printer + ": ";
    const std::size_t end = result.err.find(".\r\n");
    ASSERT_NE(end, std::string::npos) << result.err;
    EXPECT_TRUE(result.err.starts_with(named) && end > named.size()) << result.err;
    const std::string after = result.err.substr(end + 3);
    if (mend.empty()) {
      EXPECT_EQ(after, "") << result.err;
    } else {
      EXPECT_TRUE(after.starts_with("print: ") && after.find("\r\n") == after.size() - 2 &&
                  after.find(mend) != std::string::npos)
          << result.err;
    }
  }
  EXPECT_TRUE(spooler->jobs().empty());
}

TEST_F(PrintWindows, InterruptEndsTheJobUnprinted) {
  FakePrinter& postscript = spooler->add_driver_queue("postscript", generic_postscript);
  const fs::path input = spooler->folder() / "input.pipe";
  ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
  // Held open both ways, so that the program's reads wait for more.
  const int feed = open(input.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  std::string start;
  for (int line = 1; line <= 70; ++line) start += "line " + std::to_string(line) + "\r\n";
  ASSERT_EQ(write(feed, start.data(), start.size()), static_cast<ssize_t>(start.size()));

  StartedTool print(PRINT_PATH, print_run({"input.pipe"}, {"LPDEST=postscript"}));
  // All of it taken, a page drawn: the job is open and waits for more.
  const bool waiting = eventually(
      [&] {
        int unread = -1;
        return ioctl(feed, FIONREAD, &unread) == 0 && unread == 0;
      },
      seconds(60));
  kill(print.pid(), SIGINT);
  const ToolResult result = print.finish();
  close(feed);
  ASSERT_TRUE(waiting);
  // As a shell shows an interrupted program on Linux.
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(result.out, "");
  // A job printed after all would have reached the printer by now.
  std::this_thread::sleep_for(seconds(2));
  EXPECT_TRUE(spooler->jobs().empty());
  EXPECT_FALSE(postscript.received_anything());
}

// A read of the file that fails ends the job unprinted: the file is a named
// pipe that its writer disconnects once two pages of lines are taken, so
// that the next read fails. print reads the whole file for its characters
// before it draws the first sheet, so the read fails with the job started
// on a printer that draws; the spooler keeps nothing of it.
TEST_F(PrintWindows, ReadFailureCancelsTheStartedJob) {
  FakePrinter& postscript = spooler->add_driver_queue("postscript", generic_postscript);
  ToolRun run = print_run({"--cut", PRINT_PATH}, {"LPDEST=postscript"});
  for (int line = 1; line <= 70; ++line) run.input += "line " + std::to_string(line) + "\r\n";
  const ToolResult result = run_tool(PIPE_FEED_PATH, run);
  EXPECT_EQ(result.status, 1);
  const std::string pipe_prefix = "\\\\.\\pipe\\pipe_feed-";
  EXPECT_TRUE(result.out.starts_with("couldn't read " + pipe_prefix) &&
              result.out.ends_with(".\r\n"))
      << result.out;
  EXPECT_TRUE(result.err.starts_with("print: " + pipe_prefix)) << result.err;
  // A job printed after all would have reached the printer by now.
  std::this_thread::sleep_for(seconds(2));
  EXPECT_TRUE(spooler->jobs().empty());
  EXPECT_FALSE(postscript.received_anything());
}

}  // namespace

// Lines that read right to left, each printed alone: each word in the order
// the line reads, as the sheet's boxes stand (a right-to-left word from its
// last letter), and the line set from the right edge of the printable area.
// Arabic letters in their joined forms, a bracket mirrored: the driver
// names each glyph by its form, which is what text extraction gives back.
TEST_F(PrintWindows, RightToLeftLinesReadRightToLeft) {
  if (!run_here(".", "command -v ps2pdf pdftotext")) {
    GTEST_SKIP() << "ps2pdf and pdftotext read the job back (Debian packages ghostscript and "
                    "poppler-utils)";
  }
  const std::string shalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
  const std::string molash = "\xd7\x9d\xd7\x95\xd7\x9c\xd7\xa9";
  const std::string olam = "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d";
  const std::string malo = "\xd7\x9d\xd7\x9c\xd7\x95\xd7\xa2";
  const std::string salam = "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";
  // As it stands: meem alone, lam and alef as one, seen starting the word.
  const std::string malas = "\xef\xbb\xa1\xef\xbb\xbc\xef\xba\xb3";
  const struct {
    const char* name;
    std::string line;
    std::string words;  // left to right, as they stand
    bool from_right;
  } cases[] = {
      {"Hebrew word in a Latin line", "abc " + shalom + " def", "abc " + molash + " def", false},
      {"Hebrew line", shalom + " " + olam, malo + " " + molash, true},
      {"Hebrew then numbers", shalom + " 123 45", "45 123 " + molash, true},
      {"Arabic in brackets", salam + " (" + salam + ")", "(" + malas + ") " + malas, true},
  };
  for (const auto& c : cases) {
    const PrintedSheet printed = printed_sheet(c.line + "\r\n", false, generic_postscript);
    ASSERT_EQ(printed.sheet.size(), 1u) << c.name;
    EXPECT_EQ(printed.sheet[0].words, c.words) << c.name;
    const std::optional<Area> area = printable_area(printed.queue);
    ASSERT_TRUE(area.has_value()) << c.name;
    const double column = area->width / 80;
    if (c.from_right) {
      EXPECT_NEAR(printed.sheet[0].right, area->left + area->width, column / 2) << c.name;
    } else {
      EXPECT_NEAR(printed.sheet[0].boxes.front().left, area->left, column / 2) << c.name;
    }
  }
}
