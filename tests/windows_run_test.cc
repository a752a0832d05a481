// The end-to-end cases that need Windows itself, so the Windows programs
// alone: a file that is a named pipe of Windows' own.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
