#include "printer_choice.h"

#include <gtest/gtest.h>

#include "spooler.h"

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

}  // namespace
