#include "printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

TEST(PrinterPaths, PrnWhenSetOtherwiseTheUsualDevices) {
  const std::vector<std::string> devices = {"/dev/usb/lp0", "/dev/lp0"};
  EXPECT_EQ(printer_paths(nullptr), devices);
  EXPECT_EQ(printer_paths(""), devices);
  EXPECT_EQ(printer_paths("/tmp/capture.prn"), std::vector<std::string>{"/tmp/capture.prn"});
}

TEST(OpenPrinter, FirstThatOpensAndNothingCreated) {
  const std::string missing = "/tmp/no-such-printer-" + std::to_string(getpid());
  EXPECT_EQ(open_printer({missing}), -1);
  EXPECT_NE(access(missing.c_str(), F_OK), 0);
  EXPECT_EQ(open_printer({"/"}), -1);
  const int fd = open_printer({missing, "/dev/null"});
  EXPECT_GE(fd, 0);
  close(fd);
}

}  // namespace
