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
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "page_stream_model.h"
#include "private_spooler.h"
#include "run_tool.h"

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

struct TextLine {
  double top;
  double right;  // where its last word ends
  std::string words;
};
using Sheet = std::vector<TextLine>;
struct SheetSize {
  double width = 0;
  double height = 0;
};

// Runs a tool of this machine in `folder`; whether it succeeded. The
// wrapper that starts the program under test is not for it.
bool run_here(const fs::path& folder, const std::string& command) {
  return std::system(("cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1").c_str()) ==
         0;
}

// The sheets of a PostScript job as a reader sees them: each line's words
// in order across, and where the line stands; `size`, the first sheet's.
std::vector<Sheet> read_sheets(const std::string& postscript, const fs::path& folder,
                               SheetSize& size) {
  write_file(folder / "job.ps", postscript);
  EXPECT_TRUE(run_here(folder, "ps2pdf job.ps job.pdf"));
  EXPECT_TRUE(run_here(folder, "pdftotext -bbox job.pdf job.html"));
  const std::string html = read_file(folder / "job.html");
  struct Word {
    double top;
    double left;
    double right;
    std::string text;
  };
  std::vector<std::vector<Word>> pages;
  const std::regex tag(
      R"re(<page width="([^"]*)" height="([^"]*)"|<word xMin="([^"]*)" yMin="([^"]*)" xMax="([^"]*)"[^>]*>([^<]*)</word>)re");
  for (auto match = std::sregex_iterator(html.begin(), html.end(), tag);
       match != std::sregex_iterator(); ++match) {
    const auto number = [&](int group) { return std::stod((*match)[group].str()); };
    if ((*match)[1].matched) {
      if (pages.empty()) size = {number(1), number(2)};
      pages.emplace_back();
    } else if (!pages.empty()) {
      pages.back().push_back({number(4), number(3), number(5), (*match)[6].str()});
    }
  }
  std::vector<Sheet> sheets;
  for (std::vector<Word>& words : pages) {
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
      return a.top < b.top - 0.5 || (a.top < b.top + 0.5 && a.left < b.left);
    });
    Sheet& sheet = sheets.emplace_back();
    for (const Word& word : words) {
      if (sheet.empty() || word.top > sheet.back().top + 0.5) {
        sheet.push_back({word.top, word.right, word.text});
      } else {
        sheet.back().words += " " + word.text;
        sheet.back().right = word.right;
      }
    }
  }
  return sheets;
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
    const std::string queue = "characters" + std::to_string(++queues_);
    FakePrinter& postscript = spooler->add_driver_queue(queue, generic_postscript);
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
    if (jobs.size() != 1) return {{0, 0, "no job"}};
    SheetSize size;
    const std::vector<Sheet> sheets = read_sheets(jobs[0], spooler->folder(), size);
    if (sheets.size() != 1) return {{0, 0, std::to_string(sheets.size()) + " sheets"}};
    return sheets[0];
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

TEST_F(PrintWindows, FailingPrinterIsReported) {
  spooler->add_driver_queue("refusing", generic_postscript);
  spooler->reject_jobs("refusing");
  write_file(spooler->folder() / "letter.txt", "Dear\tall,\r\nhello.\r\n");
  const std::string nowhere = "CUPS_SERVER=" + (spooler->folder() / "nothing.sock").string();
  const struct {
    std::vector<std::string> variables;
    std::string printer;
  } cases[] = {
      {{"LPDEST=refusing"}, "refusing"},
      {{"PRINTER=nosuch"}, "nosuch"},
      // No spooler: Windows has no printer at all.
      {{nowhere}, "default printer"},
  };
  for (const auto& [variables, printer] : cases) {
    const ToolResult result = print({"letter.txt"}, variables);
    EXPECT_EQ(result.status, 1) << printer;
    EXPECT_EQ(result.out, check_printer) << printer;
    // Windows' own reason, after the printer's name.
    const std::string named = "print: " + printer + ": ";
    EXPECT_TRUE(result.err.starts_with(named) && result.err.size() > named.size() + 2 &&
                result.err.ends_with(".\r\n"))
        << result.err;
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
