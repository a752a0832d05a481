#ifndef TESTS_HOSTILE_FIXTURES_H_
#define TESTS_HOSTILE_FIXTURES_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_tool.h"

// Runs of either program in a folder of their own, with hostile input,
// streams and files: the fixtures of the cases that run on every build and
// of those that need POSIX itself.

class Hostile : public testing::Test {
 protected:
  ToolResult amortize(ToolRun run) {
    run.directory = folder.path();
    return run_tool(AMORTIZE_PATH, run);
  }
  ToolResult amortize(const std::string& input) {
    ToolRun run;
    run.input = input;
    return amortize(run);
  }
  std::filesystem::path file() const { return folder.path() / "amortize.txt"; }
  TempDir folder;
};

class HostilePrint : public testing::Test {
 protected:
  ToolResult print(const std::string& name, const std::string& printer, bool close_output = false,
                   bool close_input = false) {
    ToolRun run;
    run.args = {name};
    run.directory = folder.path();
    run.environment = {"PRN=" + printer};
    run.close_output = close_output;
    run.close_input = close_input;
    return run_tool(PRINT_PATH, run);
  }
  std::filesystem::path path(const std::string& name) const { return folder.path() / name; }
  TempDir folder;
};

#endif  // TESTS_HOSTILE_FIXTURES_H_
