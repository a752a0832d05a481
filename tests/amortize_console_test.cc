// Runs amortize.exe on a Windows console: wine's, on a terminal that tmux
// provides. Wine redraws its console on the terminal, so the cases compare
// the screen as tmux shows it, not the bytes. The program runs under the
// console probe, which shows the console's input mode before and after it
// and its exit status.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "amortize_screen.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

std::string shell_word(const std::string& word) {
  std::string text(1, '\'');
  for (const char c : word) {
    if (c == '\'') {
      text.append("'\\''");
    } else {
      text.push_back(c);
    }
  }
  text.push_back('\'');
  return text;
}

// The output of a shell command; empty when it fails.
std::string output_of(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, count);
  }
  return pclose(pipe) == 0 ? output : std::string();
}

class ConsoleRun : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "tmux is not installed";
    }
    start();
  }

  void TearDown() override { stop(); }

  // The program again, in a new folder on a new console.
  void restart() {
    stop();
    folder_.emplace();
    start();
  }

  // The screen and what has scrolled off it, blank lines left out.
  std::string screen() const {
    const std::string text = output_of(tmux_ + " capture-pane -p -S -");
    std::string lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      if (line.find_first_not_of(' ') != std::string::npos) lines += line + "\n";
      start = end + 1;
    }
    return lines;
  }

  // Waits until the screen holds `text`; false after 20 seconds (scaled)
  // without it.
  bool wait_for(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + scaled(std::chrono::seconds(20));
    while (std::chrono::steady_clock::now() < deadline) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // tmux key names: "n", "Enter", "Escape", "C-c" ...
  void press(const std::vector<std::string>& keys) const {
    std::string command = tmux_ + " send-keys";
    for (const std::string& key : keys) command.append(" ").append(shell_word(key));
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // What the probe shows once the program has ended.
  struct End {
    unsigned long mode_before, mode_after, status;
  };
  End wait_for_end() const {
    EXPECT_TRUE(wait_for(", exit status ")) << screen();
    std::smatch match;
    const std::string text = screen();
    const std::regex shown(
        "console mode before (0x[0-9a-f]+|0) after (0x[0-9a-f]+|0), "
        "exit status ([0-9]+)");
    if (!std::regex_search(text, match, shown)) return {0, 1, 999};
    return {std::stoul(match[1], nullptr, 16), std::stoul(match[2], nullptr, 16),
            std::stoul(match[3])};
  }

  fs::path file() const { return folder_->path() / "amortize.txt"; }

 private:
  void start() {
    // A tmux server of the test's own, the pane kept once the program ends.
    const fs::path config = socket_.path() / "tmux.conf";
    write_file(config, "set-option -g remain-on-exit on\n");
    // A socket of its own for each start: the server of the one before may
    // still be on its way out.
    const fs::path socket = socket_.path() / ("tmux" + std::to_string(starts_++));
    tmux_ = "tmux -S " + shell_word(socket.string()) + " -f " + shell_word(config.string());
    std::string command;
    for (const std::string& word : tool_command(CONSOLE_PROBE_PATH))
      command += shell_word(word) + " ";
    command += shell_word(AMORTIZE_PATH);
    ASSERT_EQ(std::system((tmux_ + " new-session -d -x 80 -y 25 -c " +
                           shell_word(folder_->path().string()) + " " + shell_word(command))
                              .c_str()),
              0);
  }

  void stop() {
    if (tmux_.empty()) return;
    [[maybe_unused]] const int stopped = std::system((tmux_ + " kill-server 2>/dev/null").c_str());
    tmux_.clear();
  }

  std::optional<TempDir> folder_{std::in_place};
  TempDir socket_;
  int starts_ = 0;
  std::string tmux_;
};

TEST_F(ConsoleRun, KeysNeedNoEnterAndLinesAreEditedByTheConsole) {
  ASSERT_TRUE(wait_for("Y or N ?")) << screen();
  // Esc, an arrow and a function key are one key each: the question again.
  press({"Escape"});
  ASSERT_TRUE(wait_for("Y or N ? ^[\n")) << screen();
  press({"Up"});
  press({"F5"});
  press({"n"});
  ASSERT_TRUE(wait_for("What is the amount of the loan ?")) << screen();
  const std::string asked = screen();
  std::size_t asked_again = 0;
  for (std::size_t at = asked.find("Y or N ? ^[\n"); at != std::string::npos;
       at = asked.find("Y or N ? ^[\n", at + 1)) {
    ++asked_again;
  }
  EXPECT_EQ(asked_again, 3u) << asked;
  EXPECT_NE(asked.find("Y or N ? n\n"), std::string::npos) << asked;

  // 1000, two Backspaces, 2: the answer is 102.
  press({"1000", "BSpace", "BSpace", "2", "Enter"});
  ASSERT_TRUE(wait_for("What is the amount of the loan ? 102\n")) << screen();
  press({"12", "Enter", "500", "Enter"});
  const End end = wait_for_end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.mode_after, end.mode_before);
  // 102 at 1 % a month: 1.02 interest, all paid in the first month.
  EXPECT_EQ(read_file(file()),
            header + "  103.02      1.02    102.00        0.00   1" + crlf + rule);
  EXPECT_NE(screen().find("Done. The results have been saved in a file named amortize.txt"),
            std::string::npos);
}

// Ctrl-C ends the program as on Linux, where the shell shows status 130
// (128 + SIGINT), and the console's mode is as the program found it: while
// a key is awaited, and while a line is.
TEST_F(ConsoleRun, InterruptEndsTheProgramAndRestoresTheMode) {
  const struct {
    const char* name;
    std::vector<std::string> keys;  // before Ctrl-C, once the opening question shows
    const char* shown;              // on the screen before Ctrl-C
  } cases[] = {
      {"key", {}, "Y or N ?"},
      {"line", {"y", "12"}, "What is the amount of the loan ? 12"},
  };
  for (const auto& c : cases) {
    restart();
    ASSERT_TRUE(wait_for("Y or N ?")) << screen();
    if (!c.keys.empty()) press(c.keys);
    ASSERT_TRUE(wait_for(c.shown)) << screen();
    press({"C-c"});
    const End end = wait_for_end();
    EXPECT_EQ(end.status, 130u) << c.name;
    EXPECT_EQ(end.mode_after, end.mode_before) << c.name;
    EXPECT_FALSE(fs::exists(file())) << c.name;
  }
}

}  // namespace
