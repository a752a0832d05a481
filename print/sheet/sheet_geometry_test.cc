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

// Saved margins in points from the paper's edges: a side wider than the
// printer's moves the grid's edge in, a narrower one leaves the printer's.
// Letter with the usual margins is 18 pt at the sides, 36 at top and bottom.
TEST(SheetGeometry, SavedMarginsWiderThanThePrintersMoveTheGridIn) {
  const Media letter{21590, 27940, 635, 635, 1270, 1270};
  // Left 72, right 9 (the printer's 18 stays), top 54, bottom not saved (36):
  // 612 - 72 - 18 = 522 wide, 6.525 a column (10.875 pt font width); 792 - 54
  // - 36 = 702 high, 10.636364 a line, the font's height.
  const std::optional<SheetGeometry> geometry =
      sheet_geometry(letter, 0.6, {{72, 9, 54, std::nullopt}, Orientation::portrait});
  ASSERT_TRUE(geometry.has_value());
  EXPECT_NEAR(geometry->width, 612, tolerance);
  EXPECT_NEAR(geometry->height, 792, tolerance);
  EXPECT_NEAR(geometry->left, 72, tolerance);
  EXPECT_NEAR(geometry->top, 54, tolerance);
  EXPECT_NEAR(geometry->column_width, 6.525, tolerance);
  EXPECT_NEAR(geometry->line_height, 10.636364, tolerance);
  EXPECT_NEAR(geometry->font_width, 10.875, tolerance);
  EXPECT_NEAR(geometry->font_size, 10.636364, tolerance);
  EXPECT_FALSE(geometry->half_turn);

  // Margins that leave no width or no height have no grid; one point of room
  // is still a grid (612 - 593 - 18 = 1 pt wide).
  EXPECT_EQ(sheet_geometry(letter, 0.6, {{300, 312, {}, {}}, Orientation::portrait}), std::nullopt);
  EXPECT_EQ(sheet_geometry(letter, 0.6, {{{}, {}, 792, {}}, Orientation::portrait}), std::nullopt);
  EXPECT_EQ(sheet_geometry(letter, 0.6, {{{}, {}, {}, 756}, Orientation::portrait}), std::nullopt);
  const std::optional<SheetGeometry> narrow =
      sheet_geometry(letter, 0.6, {{593, {}, {}, {}}, Orientation::portrait});
  ASSERT_TRUE(narrow.has_value());
  EXPECT_NEAR(narrow->column_width, 1.0 / 80, tolerance);
}

// The page as it reads on the turned paper. Letter with margins of 3 mm
// left, 5 right, 4 top and 6 bottom (8.503937, 14.173228, 11.338583 and
// 17.007874 pt) tells each side from the others. A quarter turn makes the
// page 792 x 612 and its grid 279.4 - 10 = 269.4 mm wide (763.653543 pt,
// 9.545669 a column) and 215.9 - 8 = 207.9 mm high (589.322835 pt, 8.929134
// a line); half a turn keeps 612 x 792 with 7.366535 a column and 11.570508
// a line, as upright.
TEST(SheetGeometry, TurnedSheetTakesThePapersMarginsTurnedWithIt) {
  const Media letter{21590, 27940, 300, 500, 600, 400};
  const struct {
    const char* name;
    SheetOptions options;
    double width, height, left, top, column_width, line_height;
    bool half_turn;
  } cases[] = {
      {"upright",
       {{}, Orientation::portrait},
       612,
       792,
       8.503937,
       11.338583,
       7.366535,
       11.570508,
       false},
      // Its top at the paper's left, its left at the paper's bottom.
      {"landscape",
       {{}, Orientation::landscape},
       792,
       612,
       17.007874,
       8.503937,
       9.545669,
       8.929134,
       false},
      // Its top at the paper's right, its left at the paper's top.
      {"reverse landscape",
       {{}, Orientation::reverse_landscape},
       792,
       612,
       11.338583,
       14.173228,
       9.545669,
       8.929134,
       true},
      // Its top at the paper's bottom, its left at the paper's right.
      {"reverse portrait",
       {{}, Orientation::reverse_portrait},
       612,
       792,
       14.173228,
       17.007874,
       7.366535,
       11.570508,
       true},
      // A saved page-left of 72 (over the printer's 3 mm) is the paper's
      // left edge, the top of the landscape page: 612 - 72 - 14.173228 =
      // 525.826772 high, 7.967072 a line; the left is still the paper's
      // bottom.
      {"landscape, saved left margin",
       {{72, {}, {}, {}}, Orientation::landscape},
       792,
       612,
       17.007874,
       72,
       9.545669,
       7.967072,
       false},
  };
  for (const auto& c : cases) {
    const std::optional<SheetGeometry> geometry = sheet_geometry(letter, 0.6, c.options);
    ASSERT_TRUE(geometry.has_value()) << c.name;
    EXPECT_NEAR(geometry->width, c.width, tolerance) << c.name;
    EXPECT_NEAR(geometry->height, c.height, tolerance) << c.name;
    EXPECT_NEAR(geometry->left, c.left, tolerance) << c.name;
    EXPECT_NEAR(geometry->top, c.top, tolerance) << c.name;
    EXPECT_NEAR(geometry->column_width, c.column_width, tolerance) << c.name;
    EXPECT_NEAR(geometry->line_height, c.line_height, tolerance) << c.name;
    EXPECT_EQ(geometry->half_turn, c.half_turn) << c.name;
  }
}

TEST(SheetGeometry, SavedMarginIsANumberOfPointsNotNegative) {
  const struct {
    const char* text;
    std::optional<double> margin;
  } cases[] = {
      {"72", 72},  {"0", 0},   {"12.5", 12.5}, {"1e2", 100}, {nullptr, {}}, {"", {}},
      {"abc", {}}, {"-5", {}}, {"72pt", {}},   {" 72", {}},  {"inf", {}},   {"nan", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saved_margin(c.text), c.margin) << (c.text != nullptr ? c.text : "(not saved)");
  }
}

TEST(SheetGeometry, SavedOrientationFromEitherOption) {
  const struct {
    const char* landscape;
    const char* orientation_requested;
    Orientation orientation;
  } cases[] = {
      {nullptr, nullptr, Orientation::portrait},
      {"true", nullptr, Orientation::landscape},
      {"", nullptr, Orientation::landscape},
      {"yes", nullptr, Orientation::landscape},
      {"no", nullptr, Orientation::portrait},
      {"OFF", nullptr, Orientation::portrait},
      {"False", nullptr, Orientation::portrait},
      {nullptr, "3", Orientation::portrait},
      {nullptr, "4", Orientation::landscape},
      {nullptr, "5", Orientation::reverse_landscape},
      {nullptr, "6", Orientation::reverse_portrait},
      {nullptr, "7", Orientation::portrait},
      {nullptr, "4x", Orientation::portrait},
      // Both saved: a turn that orientation-requested names comes first.
      {"true", "5", Orientation::reverse_landscape},
      {"no", "4", Orientation::landscape},
      {"true", "3", Orientation::landscape},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saved_orientation(c.landscape, c.orientation_requested), c.orientation)
        << (c.landscape != nullptr ? c.landscape : "-") << " "
        << (c.orientation_requested != nullptr ? c.orientation_requested : "-");
  }
}

}  // namespace
