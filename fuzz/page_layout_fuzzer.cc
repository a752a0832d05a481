// Any mix of carriage moves, narrow, wide, joining and right-to-left
// characters on the sheet, in the order each row reads in: no cell outside
// the grid is ever touched, every two-column group has its covered cell
// beside it, each cell holds a bounded group and strikes, and nothing is
// lost of what was printed.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bidi.h"
#include "page_layout.h"

namespace {

// Each byte picks one of these: the characters whose handling differs.
constexpr char32_t alphabet[] = {
    U'a',          U'b',          U'_',          U' ',      U'\b',     U'\r',     U'\n',
    U'\f',         U'\u4e2d',     U'\U0001F600', U'\u0301', U'\u200d', U'\ufe0f', U'\u2764',
    U'\U0001F1EB', U'\U0001F1F7', U'\U0001F3FD', U'\u200b', U'\u1100', U'\u1161', U'\u0903',
    U'\u0600',     U'\u05d0',     U'\u0644',     U'1',      U'(',
};

class CheckingSheets : public SheetSink {
 public:
  bool print_sheet(const Sheet& sheet) override {
    if (sheet.size() != PageLayout::lines) std::abort();
    for (const std::vector<Cell>& row : sheet) {
      if (row.size() != PageLayout::columns) std::abort();
      for (std::size_t column = 0; column < row.size(); ++column) {
        const Cell& cell = row[column];
        if (cell.width > 2) std::abort();
        // However long a group, and however often a cell is struck over.
        if (cell.text.size() > CellGroup::kept_characters) std::abort();
        if (cell.struck.size() > Cell::kept_struck) std::abort();
        if (cell.width == 2 && (column + 1 == row.size() || row[column + 1].width != 0)) {
          std::abort();
        }
        if (cell.width == 0 && (column == 0 || row[column - 1].width != 2)) std::abort();
        if (cell.blank() && (cell.bold || cell.underline || !cell.struck.empty())) std::abort();
        if (!cell.blank()) ++printed;
      }
    }
    return true;
  }
  std::size_t printed = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u32string characters;
  for (std::size_t i = 0; i < size; ++i) characters += alphabet[data[i] % std::size(alphabet)];
  CheckingSheets sheets;
  ReadingOrder order(sheets);
  PageLayout layout(order);
  // In two writes, broken anywhere: a group may straddle them.
  const std::size_t split = size > 0 ? data[0] % (characters.size() + 1) : 0;
  if (!layout.write(std::u32string_view(characters).substr(0, split)) ||
      !layout.write(std::u32string_view(characters).substr(split)) || !layout.finish()) {
    std::abort();
  }
  // Something printed on the paper is on a sheet.
  if (characters.find_first_of(U"ab_\u4e2d\U0001F600") != std::u32string::npos &&
      sheets.printed == 0) {
    std::abort();
  }
  return 0;
}
