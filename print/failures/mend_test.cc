#include "mend.h"

#include <gtest/gtest.h>

namespace {

// Each mend is one line that names the program as it was run, where it
// names it at all; none has no line.
TEST(MendText, OneLineNamingTheProgramAsRun) {
  EXPECT_EQ(mend_text(Mend::none, "textprint"), "");
  EXPECT_NE(mend_text(Mend::usage, "textprint").find("textprint --help"), std::string::npos);
  EXPECT_NE(mend_text(Mend::spooler, "textprint").find("PRN=/dev/usb/lp0 textprint FILE"),
            std::string::npos);
  for (const Mend mend :
       {Mend::usage, Mend::spooler, Mend::destination, Mend::server_name, Mend::capture_file,
        Mend::device, Mend::windows_printer, Mend::windows_default, Mend::windows_capture_file}) {
    const std::string text = mend_text(mend, "print");
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(text.find("textprint"), std::string::npos) << text;
  }
}

}  // namespace
