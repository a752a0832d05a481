#include "sheet_geometry.h"

#include <gtest/gtest.h>

namespace {

constexpr double tolerance = 1e-4;

// Expected figures worked by hand: hundredths of a millimetre * 72 / 2540
// make points; the printable width / 80 and height / 66 make the cell; the
// font's width is column / 0.6 (the advance asked for), its height the
// smaller of that and the line.
TEST(SheetGeometry, GridFillsThePrintableAreaExactly) {
  const struct {
    const char* name;
    Media media;
    SheetGeometry geometry;  // baseline left out: checked below; font width: column / 0.6
  } cases[] = {
      // 612 x 792 pt; 576 x 720 printable: 7.2 per column (12 pt font), 10.9091 per line.
      {"Letter, quarter and half inch margins",
       {21590, 27940, 635, 635, 1270, 1270},
       {612, 792, 18, 36, 7.2, 10.909091, 10.909091, 12, 0}},
      // 612 x 792 pt whole: 7.65 per column (12.75 pt font), 12 per line.
      {"Letter, borderless", {21590, 27940, 0, 0, 0, 0}, {612, 792, 0, 0, 7.65, 12, 12, 12.75, 0}},
      // 595.2756 x 841.8898 pt whole: 7.440945 per column (12.40157 pt font), 12.75591 per line.
      {"A4, borderless",
       {21000, 29700, 0, 0, 0, 0},
       {595.275591, 841.889764, 0, 0, 7.440945, 12.755906, 12.401575, 12.401575, 0}},
      // 13530 x 18460 printable: 383.5276 x 523.2756 pt, 4.794095 per column
      // (7.990157 pt font), 7.928418 per line.
      {"A5, quarter and half inch margins",
       {14800, 21000, 635, 635, 1270, 1270},
       {419.527559, 595.275591, 18, 36, 4.794095, 7.928418, 7.928418, 7.990157, 0}},
      // Margins of 3, 5, 4 and 6 mm (left, right, top, bottom): 20790 x 26940
      // printable, 589.3228 x 763.6535 pt; 7.366535 per column (12.27756 pt
      // font), 11.570508 per line; the corner 8.503937 from the left, 11.338583 down.
      {"Letter, uneven margins",
       {21590, 27940, 300, 500, 600, 400},
       {612, 792, 8.503937, 11.338583, 7.366535, 11.570508, 11.570508, 12.277558, 0}},
      // A narrow sheet: the column, not the line, sets the font. 100 mm
      // wide whole: 283.4646 pt, 3.543307 per column, 5.905512 pt font; 297 mm
      // long: 12.75591 per line.
      {"narrow, borderless",
       {10000, 29700, 0, 0, 0, 0},
       {283.464567, 841.889764, 0, 0, 3.543307, 12.755906, 5.905512, 5.905512, 0}},
  };
  for (const auto& c : cases) {
    const std::optional<SheetGeometry> geometry = sheet_geometry(c.media, 0.6);
    ASSERT_TRUE(geometry.has_value()) << c.name;
    EXPECT_NEAR(geometry->width, c.geometry.width, tolerance) << c.name;
    EXPECT_NEAR(geometry->height, c.geometry.height, tolerance) << c.name;
    EXPECT_NEAR(geometry->left, c.geometry.left, tolerance) << c.name;
    EXPECT_NEAR(geometry->top, c.geometry.top, tolerance) << c.name;
    EXPECT_NEAR(geometry->column_width, c.geometry.column_width, tolerance) << c.name;
    EXPECT_NEAR(geometry->line_height, c.geometry.line_height, tolerance) << c.name;
    EXPECT_NEAR(geometry->font_size, c.geometry.font_size, tolerance) << c.name;
    EXPECT_NEAR(geometry->font_width, c.geometry.font_width, tolerance) << c.name;
    // The em lies inside its line: nothing of one line reaches the next.
    EXPECT_GE(geometry->baseline - 0.8 * geometry->font_size, -tolerance) << c.name;
    EXPECT_LE(geometry->baseline + 0.2 * geometry->font_size, geometry->line_height + tolerance)
        << c.name;
  }
}

// Device units, worked by hand: 2450 by 3200 is 588 by 768 points (Letter
// less 12-point margins) at 300 dpi, 30.625 units a column and 48.4848 a
// line; a whole number of units a cell would lose 50 units across.
TEST(SheetGeometry, DeviceGridEdgesRoundEachOnItsOwn) {
  const struct {
    int index;
    int extent;
    int column;  // the edge for a column of that index
    int line;    // and for a line
  } cases[] = {
      {0, 2450, 0, 0},          {1, 2450, 31, 37},         {2, 2450, 61, 74},
      {4, 2450, 123, 148},      {40, 2450, 1225, 1485},    {66, 2450, 2021, 2450},
      {79, 2450, 2419, 2933},   {80, 2450, 2450, 2970},    {1, 3200, 40, 48},
      {2, 3200, 80, 97},        {33, 3200, 1320, 1600},    {65, 3200, 2600, 3152},
      {66, 3200, 2640, 3200},   {80, 2400, 2400, 2909},    {79, 2400, 2370, 2873},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(column_edge(c.index, c.extent), c.column) << c.index << " of " << c.extent;
    EXPECT_EQ(line_edge(c.index, c.extent), c.line) << c.index << " of " << c.extent;
  }
}

TEST(SheetGeometry, SizeWithoutMarginsGetsTheUsualOnes) {
  EXPECT_EQ(with_usual_margins(21000, 29700), (Media{21000, 29700, 635, 635, 1270, 1270}));
}

TEST(SheetGeometry, NothingPrintableHasNoGrid) {
  EXPECT_EQ(sheet_geometry({0, 0, 0, 0, 0, 0}, 0.6), std::nullopt);
  EXPECT_EQ(sheet_geometry({10000, 27940, 5000, 5000, 1270, 1270}, 0.6), std::nullopt);
  EXPECT_EQ(sheet_geometry({21590, 2540, 635, 635, 1270, 1270}, 0.6), std::nullopt);
}

}  // namespace
