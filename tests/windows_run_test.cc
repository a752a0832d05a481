// The end-to-end cases that need Windows itself, so the Windows programs
// alone: a file that is a named pipe of Windows' own, and Ctrl-Break.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "page_stream_model.h"
#include "run_tool.h"

namespace {

// The file is a named pipe, served by a helper that closes it after the
// last byte: the end its writer makes is the end of the file, not a failure
// to read it.
TEST(WindowsRun, NamedPipeIsPrintedToItsEnd) {
  const TempDir folder;
  write_file(folder.path() / "capture.prn", "");
  std::string file;
  for (int line = 1; line <= 70; ++line) file += "line\t" + std::to_string(line) + "\r\n";
  ToolRun feed;
  feed.args = {PRINT_PATH};
  feed.input = file;
  feed.directory = folder.path();
  feed.environment = {"PRN=capture.prn"};
  const ToolResult result = run_tool(PIPE_FEED_PATH, feed);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "file has been PRINTED!\r\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(folder.path() / "capture.prn"), page_stream_model(file));
}

// Ctrl-Break ends either program as Ctrl-C does, with the status a shell
// shows on Linux for an interrupted program: amortize at its first
// question, print with its file a pipe that waits for more.
TEST(WindowsRun, CtrlBreakEndsEitherProgramWith130) {
  namespace fs = std::filesystem;
  const std::string start = "line 1\r\nline 2\r\n";
  const struct {
    const char* name;
    std::vector<std::string> args;  // after the program's path
    bool file_is_input;             // the pipe is the file to print, not standard input
    std::string waiting;            // in the named file once the program waits
    const char* shown_in;
  } cases[] = {
      {"amortize", {AMORTIZE_PATH}, false, "Y or N ? ", "screen.txt"},
      {"print", {PRINT_PATH, "input.pipe"}, true, "\r\n\r\n\r\n" + start, "capture.prn"},
  };
  for (const auto& c : cases) {
    const TempDir folder;
    const fs::path input = folder.path() / "input.pipe";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    // Held open both ways, so that the program's reads wait for more.
    const int feed = open(input.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    if (c.file_is_input) {
      ASSERT_EQ(write(feed, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    }
    write_file(folder.path() / "capture.prn", "");
    ToolRun run;
    run.args = c.args;
    run.directory = folder.path();
    run.environment = {"PRN=capture.prn"};
    if (!c.file_is_input) run.input_path = input.string();
    run.output_path = (folder.path() / "screen.txt").string();
    StartedTool program(CTRL_BREAK_PATH, run);
    const fs::path shown = folder.path() / c.shown_in;
    const bool waiting =
        eventually([&] { return read_file(shown).find(c.waiting) != std::string::npos; },
                   std::chrono::seconds(30));
    kill(program.pid(), SIGINT);
    const ToolResult result = program.finish();
    close(feed);
    EXPECT_TRUE(waiting) << c.name << ": " << read_file(shown);
    EXPECT_EQ(result.status, 130) << c.name << ": " << result.err;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_FALSE(fs::exists(folder.path() / "amortize.txt")) << c.name;
  }
}

}  // namespace
