// Runs the built print on a FIFO, which it cannot read twice, to a queue it
// draws the sheets for: the file's character set needs the whole file before
// the first sheet, and the whole file still comes out, sheet by sheet.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "private_spooler.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Sheets = std::vector<std::vector<std::string>>;

const fs::path pdf_printer = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// Runs a tool of this machine in `folder`; whether it succeeded. The
// wrapper that starts the program under test is not for it.
bool run_here(const fs::path& folder, const std::string& command) {
  return std::system(("cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1").c_str()) ==
         0;
}

// The words of `line` with single blanks between them.
std::string words_of(const std::string& line) {
  std::string words;
  std::string word;
  for (const char c : line + ' ') {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words += (words.empty() ? "" : " ") + word;
      word.clear();
    }
  }
  return words;
}

// Each sheet of the PDF in `job` (after the printer language's header) as
// the words of its lines that are not blank.
Sheets read_sheets(const std::string& job, const fs::path& folder) {
  const std::size_t start = job.find("%PDF");
  if (start == std::string::npos) return {};
  write_file(folder / "sheets.pdf", job.substr(start));
  if (!run_here(folder, "pdftotext -layout sheets.pdf sheets.txt")) return {};
  Sheets sheets(1);
  std::string line;
  for (const char c : read_file(folder / "sheets.txt")) {
    if (c == '\n' || c == '\f') {
      if (!words_of(line).empty()) sheets.back().push_back(words_of(line));
      line.clear();
      if (c == '\f') sheets.emplace_back();
    } else {
      line += c;
    }
  }
  // The text ends with the last sheet's form feed.
  if (sheets.back().empty()) sheets.pop_back();
  return sheets;
}

class FifoPrint : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = PrivateSpooler::missing_tools(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    if (access(pdf_printer.c_str(), R_OK) != 0) {
      GTEST_SKIP() << "the spooler's generic PDF printer is not installed (Debian package "
                      "cups-filters)";
    }
    if (!run_here(".", "command -v pdftotext")) {
      GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils)";
    }
    spooler.emplace();
  }

  std::optional<PrivateSpooler> spooler;
};

TEST_F(FifoPrint, WholeFileDecidesItsCharactersAndComesOutWhole) {
  FakePrinter& printer =
      spooler->add_driver_queue("office", {"-P", pdf_printer.string(), "-o", "PageSize=Letter"});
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
    ToolRun print;
    print.args = {fifo.filename().string()};
    print.directory = spooler->folder();
    print.environment = spooler->client_environment();
    print.environment.insert(print.environment.end(), {"PRN", "LPDEST=office"});
    const ToolResult result = run_tool(PRINT_PATH, print);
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
    const Sheets sheets = read_sheets(jobs.back(), spooler->folder());
    ASSERT_EQ(sheets.size(), 15u) << c.name;
    for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
      const std::vector<std::string> page(expected.begin() + 60 * sheet,
                                          expected.begin() + 60 * (sheet + 1));
      EXPECT_EQ(sheets[sheet], page) << c.name << ", sheet " << sheet + 1;
    }
  }
}

}  // namespace
