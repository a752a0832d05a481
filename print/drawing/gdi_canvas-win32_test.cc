#include "gdi_canvas-win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// A sheet with 中 in its first two columns: a group the fixed-pitch face
// lacks, which is shaped on its own.
Sheet sheet_with_a_wide_group() {
  Sheet sheet(PageLayout::lines, std::vector<Cell>(PageLayout::columns));
  sheet[0][0].text.push_back(U'中');
  sheet[0][0].width = 2;
  sheet[0][1].width = 0;
  return sheet;
}

// The canvas on a memory device context, its document's calls written down
// in `calls` and answered as a printer would, `end_doc` with `end_status`.
std::unique_ptr<SheetCanvas> watched_canvas(Calls& calls, int start_status = 1,
                                            int end_status = 1) {
  GdiCalls watched;
  watched.start_doc = [&calls, start_status](HDC, const DOCINFOW*) {
    calls.push_back("start_doc");
    return start_status;
  };
  watched.start_page = [&calls](HDC) {
    calls.push_back("start_page");
    return 1;
  };
  watched.end_page = [&calls](HDC) {
    calls.push_back("end_page");
    return 1;
  };
  watched.end_doc = [&calls, end_status](HDC) {
    calls.push_back("end_doc");
    return end_status;
  };
  watched.abort_doc = [&calls](HDC) {
    calls.push_back("abort_doc");
    return 1;
  };
  std::string failure;
  return open_gdi_canvas(CreateCompatibleDC(nullptr), "test", "title", failure, std::move(watched));
}

// A document once started is ended once or abandoned once, never left
// open for the spooler to print: on a cancel, an interrupt's end, a refused
// end or the canvas dropped unfinished.
TEST(GdiCanvas, DocumentStartedIsEndedOrAbandonedOnce) {
  const struct {
    const char* steps;  // s: a sheet, f: finish, c: cancel; then the canvas goes
    int end_status;
    Calls calls;
  } cases[] = {
      {"sf", 1, {"start_doc", "start_page", "end_page", "end_doc"}},
      {"f", 1, {"start_doc", "end_doc"}},
      {"sc", 1, {"start_doc", "start_page", "end_page", "abort_doc"}},
      {"c", 1, {"start_doc", "abort_doc"}},
      {"cc", 1, {"start_doc", "abort_doc"}},
      {"fc", 1, {"start_doc", "end_doc"}},
      {"s", 1, {"start_doc", "start_page", "end_page", "abort_doc"}},
      {"", 1, {"start_doc", "abort_doc"}},
      {"sf", 0, {"start_doc", "start_page", "end_page", "end_doc", "abort_doc"}},
  };
  const Sheet sheet = sheet_with_a_wide_group();
  for (const auto& c : cases) {
    Calls calls;
    {
      std::unique_ptr<SheetCanvas> canvas = watched_canvas(calls, 1, c.end_status);
      ASSERT_NE(canvas, nullptr) << c.steps;
      for (const char* step = c.steps; *step != '\0'; ++step) {
        if (*step == 's') {
          EXPECT_TRUE(canvas->print_sheet(sheet)) << c.steps;
        } else if (*step == 'f') {
          EXPECT_EQ(canvas->finish(), c.end_status > 0) << c.steps;
        } else {
          canvas->cancel();
        }
      }
    }
    EXPECT_EQ(calls, c.calls) << c.steps << " " << c.end_status;
  }
}

TEST(GdiCanvas, DocumentThePrinterRefusesIsNotAbandoned) {
  Calls calls;
  EXPECT_EQ(watched_canvas(calls, 0), nullptr);
  EXPECT_EQ(calls, Calls{"start_doc"});
}

// What the face lacks is taken from the system's fallback fonts.
TEST(GdiCanvas, GroupIsShapedWithTheSystemsFallbackFonts) {
  std::vector<DWORD> flags;
  GdiCalls calls;
  calls.start_doc = [](HDC, const DOCINFOW*) { return 1; };
  calls.start_page = [](HDC) { return 1; };
  calls.end_page = [](HDC) { return 1; };
  calls.end_doc = [](HDC) { return 1; };
  calls.analyse = [&flags, shape = GdiCalls{}.analyse](HDC dc, const wchar_t* text, int length,
                                                       DWORD asked,
                                                       SCRIPT_STRING_ANALYSIS* analysis) {
    flags.push_back(asked);
    return shape(dc, text, length, asked, analysis);
  };
  std::string failure;
  std::unique_ptr<SheetCanvas> canvas =
      open_gdi_canvas(CreateCompatibleDC(nullptr), "test", "title", failure, std::move(calls));
  ASSERT_NE(canvas, nullptr) << failure;
  EXPECT_TRUE(canvas->print_sheet(sheet_with_a_wide_group()));
  EXPECT_TRUE(canvas->finish());
  ASSERT_FALSE(flags.empty());
  for (const DWORD asked : flags) EXPECT_EQ(asked & SSA_FALLBACK, DWORD{SSA_FALLBACK});
}

}  // namespace
