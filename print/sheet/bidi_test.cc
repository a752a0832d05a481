#include "bidi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bidi_levels.h"
#include "page_layout.h"

namespace {

bool resolver_present() {
  std::vector<std::uint8_t> levels;
  const std::size_t end = 1;
  return resolve_bidi_levels(U"\u05d0", BaseDirection::automatic, {&end, 1}, levels) == 1;
}

std::vector<std::string> fields_of(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::istringstream stream(line);
  for (std::string field; std::getline(stream, field, separator);) fields.push_back(field);
  return fields;
}

// Every case of the Unicode data's own test of the algorithm: the levels
// the platform's library resolves, and the order rule L2 makes of them, of
// each character that rule X9 does not remove.
TEST(Bidi, LevelsAndOrderOfEveryCaseOfTheUnicodeData) {
  if (!resolver_present()) GTEST_SKIP() << "this build resolves no levels: it has no drawn printer";
#ifdef _WIN32
  GTEST_SKIP() << "held against the data where FriBidi resolves the levels: wine's Uniscribe "
                  "differs from the data in cases of explicit embeddings and of marks after "
                  "brackets, which Windows' own may not";
#endif
  const std::string path = std::string(UNICODE_DATA_DIR) + "/BidiCharacterTest.txt";
  std::ifstream data(path);
  if (!data) GTEST_SKIP() << path << " is not installed (Debian package unicode-data)";
  int cases = 0;
  int failures = 0;
  std::vector<std::uint8_t> levels;
  std::vector<std::size_t> order;
  for (std::string line; std::getline(data, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = fields_of(line, ';');
    ASSERT_EQ(fields.size(), 5u) << line;
    std::u32string text;
    for (const std::string& point : fields_of(fields[0], ' ')) {
      text.push_back(static_cast<char32_t>(std::stoul(point, nullptr, 16)));
    }
    const BaseDirection direction = fields[1] == "0"   ? BaseDirection::left_to_right
                                    : fields[1] == "1" ? BaseDirection::right_to_left
                                                       : BaseDirection::automatic;
    const std::size_t end = text.size();
    const int paragraph = resolve_bidi_levels(text, direction, {&end, 1}, levels);
    visual_order(levels, order);
    const std::vector<std::string> wanted_levels = fields_of(fields[3], ' ');
    std::string got_levels;
    std::string got_order;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i > 0) got_levels.push_back(' ');
      got_levels.append(wanted_levels[i] == "x" ? "x" : std::to_string(levels[i]));
    }
    for (const std::size_t i : order) {
      if (wanted_levels[i] == "x") continue;
      if (!got_order.empty()) got_order.push_back(' ');
      got_order.append(std::to_string(i));
    }
    ++cases;
    if (std::to_string(paragraph) != fields[2] || got_levels != fields[3] ||
        got_order != fields[4]) {
      if (++failures <= 5) {
        ADD_FAILURE() << line << "\n  got " << paragraph << ";" << got_levels << ";" << got_order;
      }
    }
  }
  EXPECT_GT(cases, 90000);
  EXPECT_EQ(failures, 0) << "of " << cases << " cases";
}

TEST(Bidi, VisualOrderReversesEachRunFromTheHighestLevelDown) {
  const struct {
    std::vector<std::uint8_t> levels;
    std::vector<std::size_t> order;
  } cases[] = {
      {{}, {}},
      {{0, 0, 0}, {0, 1, 2}},
      {{1, 1, 1}, {2, 1, 0}},
      {{0, 1, 1, 0}, {0, 2, 1, 3}},
      // Numbers in a right-to-left line: left to right within it.
      {{1, 2, 2, 1, 1}, {4, 3, 1, 2, 0}},
      {{2, 2, 0, 1, 1}, {0, 1, 2, 4, 3}},
  };
  std::vector<std::size_t> order;
  for (const auto& c : cases) {
    visual_order(c.levels, order);
    EXPECT_EQ(order, c.order) << testing::PrintToString(c.levels);
    // The levels in that order give the order back.
    std::vector<std::uint8_t> shown;
    for (const std::size_t i : order) shown.push_back(c.levels[i]);
    std::vector<std::size_t> back;
    visual_order(shown, back);
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(order[back[i]], i);
  }
}

struct Shown {
  std::vector<std::u32string> rows;  // without trailing blanks
  std::vector<bool> right_to_left;
  std::vector<Sheet> sheets;
};

class RecordingSheets : public SheetSink {
 public:
  explicit RecordingSheets(Shown& shown) : shown_(shown) {}
  bool print_sheet(const Sheet& sheet) override {
    for (std::size_t row = 0; row < sheet.size(); ++row) {
      std::u32string text;
      for (const Cell& cell : sheet[row]) {
        if (!cell.blank()) {
          text += cell.text;
        } else if (cell.width != 0) {
          text += U' ';
        }
      }
      text.erase(text.find_last_not_of(U' ') + 1);
      if (text.empty()) continue;
      shown_.rows.push_back(text);
      shown_.right_to_left.push_back(sheet.reads_right_to_left(row));
    }
    shown_.sheets.push_back(sheet);
    return true;
  }

 private:
  Shown& shown_;
};

Shown shown(const std::u32string& file) {
  Shown result;
  RecordingSheets recording(result);
  ReadingOrder order(recording);
  PageLayout layout(order);
  EXPECT_TRUE(layout.write(file));
  EXPECT_TRUE(layout.finish());
  return result;
}

std::u32string blanks(std::size_t count) { return std::u32string(count, U' '); }

std::u32string join(std::initializer_list<std::u32string_view> parts) {
  std::u32string text;
  for (const std::u32string_view part : parts) text.append(part);
  return text;
}

// Lines as a terminal with bidirectional support shows them: the rows
// below are written out by hand, left to right as they stand on the sheet.
TEST(Bidi, EachLineIsShownInTheOrderItReadsIn) {
  const std::u32string shalom = U"\u05e9\u05dc\u05d5\u05dd";  // שלום
  const std::u32string molash = U"\u05dd\u05d5\u05dc\u05e9";  // as it stands, left to right
  const std::u32string olam = U"\u05e2\u05d5\u05dc\u05dd";    // עולם
  const std::u32string malo = U"\u05dd\u05dc\u05d5\u05e2";
  const std::u32string salam = U"\u0633\u0644\u0627\u0645";  // سلام
  const std::u32string malas = U"\u0645\u0627\u0644\u0633";
  const std::u32string alef = U"\u05d0";
  const struct {
    const char* name;
    std::u32string file;
    std::vector<std::u32string> rows;
    std::vector<bool> right_to_left;
  } cases[] = {
      {"Latin", U"abc def\r\n(1) x\r\n", {U"abc def", U"(1) x"}, {false, false}},
      {"Hebrew word in a Latin line",
       join({U"abc ", shalom, U" def\r\n"}),
       {join({U"abc ", molash, U" def"})},
       {false}},
      {"Hebrew line",
       join({shalom, U" ", olam, U"\r\n"}),
       {join({blanks(71), malo, U" ", molash})},
       {true}},
      {"Arabic line", join({salam, U"\r\n"}), {join({blanks(76), malas})}, {true}},
      {"Hebrew then numbers",
       join({shalom, U" 123 45\r\n"}),
       {join({blanks(69), U"45 123 ", molash})},
       {true}},
      // Brackets stay in their cells' order; the canvas draws them mirrored.
      {"brackets",
       join({shalom, U" (", olam, U")\r\n"}),
       {join({blanks(69), U")", malo, U"( ", molash})},
       {true}},
      {"Latin word in a Hebrew line",
       join({shalom, U" abc\r\n"}),
       {join({blanks(72), U"abc ", molash})},
       {true}},
      // A Latin line keeps its direction whatever follows its first letter.
      {"Latin first", join({U"a ", shalom, U"\r\n"}), {join({U"a ", molash})}, {false}},
      // Each part of a long line from the right edge, its direction the
      // line's first strong letter's.
      {"long Hebrew line",
       join({std::u32string(79, U'\u05d0'), U"\u05d1 ", shalom, U"\r\n"}),
       {join({U"\u05d1", std::u32string(79, U'\u05d0')}), join({blanks(75), molash, U" "})},
       {true, true}},
      // The rows a line wraps onto keep its direction, whatever they start with.
      {"Hebrew line wrapping onto Latin",
       join({std::u32string(80, U'\u05d0'), U"abc\r\n"}),
       {std::u32string(80, U'\u05d0'), join({blanks(77), U"abc"})},
       {true, true}},
      {"Latin line wrapping onto Hebrew",
       join({std::u32string(80, U'x'), shalom, U"\r\n"}),
       {std::u32string(80, U'x'), molash},
       {false, false}},
      // A wide group keeps its two cells in order.
      {"wide",
       join({alef, U" \u4e2d\u6587\r\n"}),
       {join({blanks(74), U"\u4e2d\u6587 ", alef})},
       {true}},
  };
  for (const auto& c : cases) {
    const Shown result = shown(c.file);
    std::vector<std::u32string> rows = result.rows;
    for (std::u32string& row : rows) row.erase(row.find_last_not_of(U' ') + 1);
    std::vector<std::u32string> wanted = c.rows;
    for (std::u32string& row : wanted) row.erase(row.find_last_not_of(U' ') + 1);
    EXPECT_EQ(rows, wanted) << c.name;
    EXPECT_EQ(result.right_to_left, c.right_to_left) << c.name;
  }
}

}  // namespace
