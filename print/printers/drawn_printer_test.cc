#include "drawn_printer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Drawn {
  std::vector<Sheet> sheets;
  bool finished = false;
  bool cancelled = false;
};

class RecordingCanvas : public SheetCanvas {
 public:
  RecordingCanvas(Drawn& drawn, bool refuses) : drawn_(drawn), refuses_(refuses) {}
  bool print_sheet(const Sheet& sheet) override {
    drawn_.sheets.push_back(sheet);
    return !refuses_;
  }
  bool finish() override {
    drawn_.finished = true;
    return true;
  }
  void cancel() override { drawn_.cancelled = true; }
  std::string failure() const override { return "canvas: out of paper"; }

 private:
  Drawn& drawn_;
  bool refuses_;
};

// The first row of the one sheet `blocks` make, through a printer for `set`.
std::u32string first_row(CharacterSet set, const std::vector<std::string>& blocks) {
  Drawn drawn;
  DrawnPrinter printer(std::make_unique<RecordingCanvas>(drawn, false));
  printer.read_as(set);
  for (const std::string& block : blocks) {
    EXPECT_TRUE(printer.write(reinterpret_cast<const unsigned char*>(block.data()), block.size()));
  }
  EXPECT_TRUE(printer.finish());
  EXPECT_TRUE(drawn.finished);
  EXPECT_EQ(drawn.sheets.size(), 1u);
  if (drawn.sheets.empty()) return U"";
  std::u32string row;
  for (const Cell& cell : drawn.sheets[0][0]) {
    if (!cell.blank() || cell.width != 0) row += cell.blank() ? U" " : cell.text;
  }
  return row.substr(0, row.find_last_not_of(U' ') + 1);
}

TEST(DrawnPrinter, DrawsTheBytesAsTheirCharacterSetHasThem) {
  EXPECT_EQ(first_row(CharacterSet::code_page_437, {"\xc9\xcd\xbb \xf1", "1\xab"}), U"╔═╗ ±1½");
  // A sequence split between two writes is one character.
  EXPECT_EQ(first_row(CharacterSet::utf8, {"caf\xc3", "\xa9 \xf0\x9f", "\x98\x80 ok"}),
            U"café \U0001F600 ok");
  // One cut short by the end of the stream is a replacement character.
  EXPECT_EQ(first_row(CharacterSet::utf8, {"ok\xe2\x82"}), U"ok\ufffd");
}

TEST(DrawnPrinter, FailureIsTheCanvasOwn) {
  Drawn drawn;
  DrawnPrinter printer(std::make_unique<RecordingCanvas>(drawn, true));
  const unsigned char form_feed = '\f';
  EXPECT_FALSE(printer.write(&form_feed, 1));
  EXPECT_EQ(printer.failure(), "canvas: out of paper");
  printer.cancel();
  EXPECT_TRUE(drawn.cancelled);
  EXPECT_FALSE(drawn.finished);
}

}  // namespace
