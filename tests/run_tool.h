#ifndef TESTS_RUN_TOOL_H_
#define TESTS_RUN_TOOL_H_

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ToolResult {
  std::string out;
  std::string err;
  int status;               // the exit status, or -1 when a signal ended the program
  int signal = 0;           // the signal that ended it
  long peak_memory_kb = 0;  // its largest resident size (getrusage's ru_maxrss)
};

struct ToolRun {
  std::vector<std::string> args;
  std::string input;
  std::filesystem::path directory;  // the program's current folder
  std::string input_path;           // standard input comes from here when set (not `input`)
  std::string output_path;          // standard output goes here when set (e.g. /dev/full)
  // NAME=value sets NAME in the program's environment, a bare NAME removes it.
  std::vector<std::string> environment;
  bool close_input = false;   // start the program with standard input closed
  bool close_output = false;  // ... or with standard output closed
  bool close_error = false;   // ... or with standard error closed
  // Standard input and output opened non-blocking, as some callers hand
  // them over: a read or write that would wait fails with EAGAIN instead.
  bool nonblocking = false;
  // Start it as an unprivileged user when the tests run as root, so that
  // file permissions apply to it.
  bool unprivileged = false;
  // The size a file the program writes may reach, when not 0: a write past
  // it fails (File too large), as one on a full disk does, rather than
  // ending the program.
  long file_size_limit = 0;
};

// Runs `program` with `run.input` on its standard input and captures the rest.
// A program that hangs is ended after a minute (scaled), so a fault cannot
// stall CI.
ToolResult run_tool(const std::string& program, const ToolRun& run);

// The same run, started for the test to act on while the program runs.
class StartedTool {
 public:
  StartedTool(const std::string& program, const ToolRun& run);
  // Ends a program that is still running.
  ~StartedTool();
  StartedTool(const StartedTool&) = delete;
  StartedTool& operator=(const StartedTool&) = delete;

  pid_t pid() const { return child_; }
  // Waits for the program to end.
  ToolResult finish();

 private:
  TempDir io_;
  std::optional<TempDir> reachable_;
  bool capture_output_;
  std::string output_path_;
  std::string error_path_;
  pid_t child_ = -1;
};

// The command line that starts `program`: behind the words of the
// TOOL_WRAPPER environment variable when it is set (valgrind, for example).
std::vector<std::string> tool_command(const std::string& program);

// This process's environment with `changes` made, as `ToolRun::environment`
// describes them.
std::vector<std::string> tool_environment(const std::vector<std::string>& changes);

// The user id `unprivileged` runs as.
constexpr int unprivileged_user = 65534;

// How many times its figure each time limit of the cases allows: the
// product of TOOL_SLOWDOWN, which the build sets where a wrapper slows the
// programs down (memcheck), and TEST_TIME_SCALE, for a machine slower or
// busier than usual. Each is 1 when unset. The limits are written for the
// programs alone on an idle machine, so that a fault still fails in time.
double time_scale();

// `limit` as it applies on this run: time_scale() times longer.
template <typename Rep, typename Period>
std::chrono::milliseconds scaled(std::chrono::duration<Rep, Period> limit) {
  const auto figure = std::chrono::duration_cast<std::chrono::milliseconds>(limit);
  return std::chrono::milliseconds(static_cast<long long>(figure.count() * time_scale()));
}

// The same in whole milliseconds for poll(), or in whole seconds for alarm().
inline int scaled_ms(std::chrono::milliseconds limit) {
  return static_cast<int>(scaled(limit).count());
}
inline unsigned scaled_seconds(std::chrono::seconds limit) {
  return static_cast<unsigned>(std::chrono::ceil<std::chrono::seconds>(scaled(limit)).count());
}

// Waits, for at most `limit` (scaled), until `done` holds.
template <typename Condition>
bool eventually(Condition done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + scaled(limit);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

#endif  // TESTS_RUN_TOOL_H_
