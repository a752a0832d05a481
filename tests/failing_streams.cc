/*
 * Takes a terminal or a screen away from a running program at a point set by the program's own
 * progress, not by a fixed delay. One runner watches /proc until the program is blocked reading
 * its pseudo-terminal, then closes both ends. The other has a thread act as the user on two named
 * pipes and drop the screen once the pause text has arrived. Both hand back the result of the
 * finished program.
 */
#include "failing_streams.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

bool reading(const StartedTool& program, const fs::path& path) {
  const std::string process = "/proc/" + std::to_string(program.pid());
  std::istringstream syscall(read_file(process + "/syscall"));
  // "running", or the number of the call it waits in and its arguments.
  long number = -1;
  std::string fd;
  // The arguments are in hexadecimal and a read's first one is its descriptor, so "0x3" leads to
  // the link fd/3. For "running" the number does not parse.
  if (!(syscall >> number >> fd) || number != SYS_read) return false;
  // With an error code, a process or descriptor that has just gone gives an empty path, which does
  // not match, instead of an exception.
  std::error_code error;
  return fs::read_symlink(process + "/fd/" + std::to_string(std::stoul(fd, nullptr, 16)), error) ==
         path;
}

FailingTerminalRun run_on_failing_terminal(
    const std::string& program, const std::string& start,
    const std::function<ToolRun(const std::string& terminal)>& make_run) {
  FailingTerminalRun run;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return run;
  // Only the program's own open of the terminal may reach it.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  run.terminal = ttyname(slave);
  const bool written =
      write(master, start.data(), start.size()) == static_cast<ssize_t>(start.size());
  StartedTool started(program, make_run(run.terminal));
  run.reached_read = written && eventually([&] { return reading(started, run.terminal); },
                                           std::chrono::seconds(30));
  // Both ends must go before finish(), since the program is still blocked in its read until the
  // hang-up fails it.
  close(slave);
  close(master);
  run.result = started.finish();
  return run;
}

ToolResult run_with_screen_lost_at_first_pause(const std::string& program, ToolRun run,
                                               const fs::path& folder, const std::string& answers) {
  const fs::path keyboard = folder / "keyboard.fifo";
  const fs::path screen = folder / "screen.fifo";
  if (mkfifo(keyboard.c_str(), 0600) != 0 || mkfifo(screen.c_str(), 0600) != 0) {
    return ToolResult{"", "the test could not make its named pipes", -1};
  }
  std::thread user([&] {
    const int keys = open(keyboard.c_str(), O_WRONLY | O_CLOEXEC);
    const int shown = open(screen.c_str(), O_RDONLY | O_CLOEXEC);
    if (write(keys, answers.data(), answers.size()) >= 0) {
      std::string seen;
      char buffer[4096];
      while (seen.find("press return ") == std::string::npos) {
        const ssize_t count = read(shown, buffer, sizeof buffer);
        if (count <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(count));
      }
    }
    // The screen closes before Enter is sent, so whatever the program writes on waking meets a
    // broken pipe.
    close(shown);
    if (write(keys, "\n", 1) < 0) {
      // The program has gone already; closing the keyboard is all that is left.
    }
    close(keys);
  });
  run.input_path = keyboard.string();
  run.output_path = screen.string();
  const ToolResult result = run_tool(program, run);
  user.join();
  return result;
}
