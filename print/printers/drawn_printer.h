#ifndef PRINT_DRAWN_PRINTER_H_
#define PRINT_DRAWN_PRINTER_H_

#include <cstddef>
#include <memory>
#include <string>

#include "bidi.h"
#include "characters.h"
#include "page_layout.h"
#include "printer.h"
#include "sheet_canvas.h"

// A printer that draws its own sheets: the page stream's bytes become
// characters by the file's character set, are laid out on sheets, each row
// put in the order it reads in, and the sheets are drawn on the platform's
// canvas.
// Its character set needs the whole file: the file is read through once for
// `CharacterSetCheck` before the stream's first byte is written.
class DrawnPrinter : public Printer {
 public:
  explicit DrawnPrinter(std::unique_ptr<SheetCanvas> canvas, CharacterSet set = CharacterSet::utf8);

  // It shows the line ends as a terminal does.
  LineEnds line_ends() const override { return LineEnds::terminal; }
  bool needs_character_set() const override { return true; }
  void read_as(CharacterSet set) override { decoder_ = CharacterDecoder(set); }

  bool write(const unsigned char* bytes, std::size_t count) override;
  bool finish() override;
  void cancel() override;
  void withdraw() override { canvas_->withdraw(); }
  std::string failure() const override;

 private:
  std::unique_ptr<SheetCanvas> canvas_;
  CharacterDecoder decoder_;
  // Each sheet in the order its rows read in, on its way to the canvas.
  ReadingOrder reading_order_;
  PageLayout layout_;
  // Reused from block to block, so that it does not grow with the file.
  std::u32string characters_;
};

#endif  // PRINT_DRAWN_PRINTER_H_
