// The device cases open POSIX devices (/dev/null, /dev/full).

#include "device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

TEST(DevicePrinter, OpensWhatExistsAndCreatesNothing) {
  const std::string missing = "/tmp/no-such-printer-" + std::to_string(getpid());
  PrinterFailure failure;
  EXPECT_EQ(DevicePrinter::open(missing, failure), nullptr);
  // A path that is not there is the user's to make; one that is, is not.
  EXPECT_EQ(failure, (PrinterFailure{missing + ": No such file or directory", Mend::capture_file}));
  EXPECT_NE(access(missing.c_str(), F_OK), 0);
  EXPECT_EQ(DevicePrinter::open("/", failure), nullptr);
  EXPECT_EQ(failure, (PrinterFailure{"/: Is a directory", Mend::none}));
  const auto null_device = DevicePrinter::open("/dev/null", failure);
  ASSERT_NE(null_device, nullptr);
  const unsigned char byte = 'x';
  EXPECT_TRUE(null_device->write(&byte, 1));
  EXPECT_TRUE(null_device->finish());
}

TEST(DevicePrinter, FailureNamesTheDevice) {
  PrinterFailure failure;
  const auto full = DevicePrinter::open("/dev/full", failure);
  ASSERT_NE(full, nullptr);
  const unsigned char byte = 'x';
  EXPECT_FALSE(full->write(&byte, 1));
  EXPECT_EQ(full->failure(), "/dev/full: No space left on device");
}

}  // namespace
