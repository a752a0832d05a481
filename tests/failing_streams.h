#ifndef TESTS_FAILING_STREAMS_H_
#define TESTS_FAILING_STREAMS_H_

#include <filesystem>
#include <functional>
#include <string>

#include "run_tool.h"

// Streams that go away under a running program, at the moment a case needs.

// Whether `program` waits in a read of `path`: then it has handed on all it
// has read so far, and the next byte is not there yet.
bool reading(const StartedTool& program, const std::filesystem::path& path);

struct FailingTerminalRun {
  std::string terminal;       // the terminal's name, as the program was given it
  bool reached_read = false;  // the program got to the read that then failed
  ToolResult result{};
};

// Runs `program` on a raw terminal that sends `start` and then hangs up
// while the program waits in a read of it, which fails that read. `make_run`
// builds the run from the terminal's name.
FailingTerminalRun run_on_failing_terminal(
    const std::string& program, const std::string& start,
    const std::function<ToolRun(const std::string& terminal)>& make_run);

// Runs amortize at `program` in `run` with its keyboard and screen named
// pipes in `folder`: the keyboard types `answers`, the screen's reader
// leaves at the first pause, and the keyboard then types Enter and closes.
ToolResult run_with_screen_lost_at_first_pause(const std::string& program, ToolRun run,
                                               const std::filesystem::path& folder,
                                               const std::string& answers);

#endif  // TESTS_FAILING_STREAMS_H_
