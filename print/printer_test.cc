/*
 * Checks the order in which the printer variables are taken, then opens device printers on real
 * paths: a missing one, a directory, and the system's null and full devices. The device tests
 * compare whole messages, path and system error text together.
 */
#include "printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "device.h"

namespace {

using Kind = PrinterChoice::Kind;

TEST(ChoosePrinter, FirstRuleThatAppliesNamesThePrinter) {
  const struct {
    const char* prn;
    const char* lpdest;
    const char* printer;
    PrinterChoice with_spooler;
  } cases[] = {
      {nullptr, nullptr, nullptr, {Kind::usual, ""}},
      {"", "", "", {Kind::usual, ""}},
      {"out.prn", "alpha", "beta", {Kind::device, "out.prn"}},
      {"", "alpha", "beta", {Kind::destination, "alpha"}},
      {nullptr, "", "beta", {Kind::destination, "beta"}},
      {nullptr, nullptr, "beta", {Kind::destination, "beta"}},
      {nullptr, "alpha", nullptr, {Kind::destination, "alpha"}},
  };
  for (const auto& c : cases) {
    const PrinterChoice choice = choose_printer(c.prn, c.lpdest, c.printer);
    // Without the spooler, the destinations are not printers at all.
    const PrinterChoice expected = has_spooler() || c.with_spooler.kind != Kind::destination
                                       ? c.with_spooler
                                       : PrinterChoice{Kind::usual, ""};
    EXPECT_EQ(choice, expected) << (c.prn ? c.prn : "-") << " " << (c.lpdest ? c.lpdest : "-")
                                << " " << (c.printer ? c.printer : "-");
  }
}

TEST(DevicePrinter, OpensWhatExistsAndCreatesNothing) {
  // The process id keeps the name from clashing with a file left by another run.
  const std::string missing = "/tmp/no-such-printer-" + std::to_string(getpid());
  std::string failure;
  EXPECT_EQ(DevicePrinter::open(missing, failure), nullptr);
  EXPECT_EQ(failure, missing + ": No such file or directory");
  // A failed open must leave no file behind, as one that creates its path would.
  EXPECT_NE(access(missing.c_str(), F_OK), 0);
  EXPECT_EQ(DevicePrinter::open("/", failure), nullptr);
  EXPECT_EQ(failure, "/: Is a directory");
  const auto null_device = DevicePrinter::open("/dev/null", failure);
  // Stops the test here, since the lines below dereference the pointer.
  ASSERT_NE(null_device, nullptr);
  const unsigned char byte = 'x';
  EXPECT_TRUE(null_device->write(&byte, 1));
  EXPECT_TRUE(null_device->finish());
}

TEST(DevicePrinter, FailureNamesTheDevice) {
  std::string failure;
  // Linux's /dev/full opens normally and refuses each write for lack of space, so the failure must
  // come from `write`, not from `open` or a later `finish`.
  const auto full = DevicePrinter::open("/dev/full", failure);
  ASSERT_NE(full, nullptr);
  const unsigned char byte = 'x';
  EXPECT_FALSE(full->write(&byte, 1));
  EXPECT_EQ(full->failure(), "/dev/full: No space left on device");
}

}  // namespace
