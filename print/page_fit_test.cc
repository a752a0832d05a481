#include "page_fit.h"

#include <gtest/gtest.h>

namespace {

// Expected pitches worked out by hand: the printable area in inches (size
// less margins, / 2540), then the smallest whole pitch p from 10 (6 for
// lines) with floor(inches * p) >= 80 columns (66 lines).
TEST(FitPage, EightyColumnsAndSixtySixLinesFitInsideTheMargins) {
  const struct {
    const char* name;
    Media media;
    PageFit fit;
  } cases[] = {
      // 8.0 x 10.0 in: 80 columns at 10; 60 lines at 6, 70 at 7.
      {"Letter, quarter and half inch margins", {21590, 27940, 635, 635, 1270, 1270}, {10, 7}},
      // 8.167 x 10.667 in: 81.7 columns at 10; 64.0 lines at 6, 74.7 at 7.
      {"Letter, 4.23 mm margins", {21590, 27940, 423, 423, 423, 423}, {10, 7}},
      // 8.5 x 11 in: 85 columns; exactly 66 lines at 6.
      {"Letter, borderless", {21590, 27940, 0, 0, 0, 0}, {10, 6}},
      // 7.764 x 10.695 in: 77.6 columns at 10, 85.4 at 11; 64.2 lines at 6, 74.9 at 7.
      {"A4, quarter and half inch margins", {20990, 29704, 635, 635, 1270, 1270}, {11, 7}},
      // 8.268 x 11.693 in: 82.7 columns; 70.2 lines.
      {"A4, borderless", {21000, 29700, 0, 0, 0, 0}, {10, 6}},
      // 8.0 x 13.0 in: 80 columns; 78 lines.
      {"Legal, quarter and half inch margins", {21590, 35560, 635, 635, 1270, 1270}, {10, 6}},
      // 5.3335 x 7.2638 in: 74.7 columns at 14, 80.003 at 15; 65.4 lines at 9, 72.6 at 10.
      {"A5, quarter and half inch margins", {14817, 20990, 635, 635, 1270, 1270}, {15, 10}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fit_page(c.media), c.fit) << c.name;
  }
}

TEST(FitPage, NothingPrintableHasNoFit) {
  EXPECT_EQ(fit_page({0, 0, 0, 0, 0, 0}), std::nullopt);
  EXPECT_EQ(fit_page({10000, 27940, 5000, 5000, 1270, 1270}), std::nullopt);
  EXPECT_EQ(fit_page({21590, 2540, 635, 635, 1270, 1270}), std::nullopt);
}

}  // namespace
