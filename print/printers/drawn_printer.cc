#include "drawn_printer.h"

#include <utility>

DrawnPrinter::DrawnPrinter(std::unique_ptr<SheetCanvas> canvas, CharacterSet set)
    : canvas_(std::move(canvas)),
      decoder_(set),
      reading_order_(*canvas_),
      layout_(reading_order_) {}

bool DrawnPrinter::write(const unsigned char* bytes, std::size_t count) {
  characters_.clear();
  decoder_.decode(bytes, count, characters_);
  return layout_.write(characters_);
}

bool DrawnPrinter::finish() {
  characters_.clear();
  decoder_.finish(characters_);
  return layout_.write(characters_) && layout_.finish() && canvas_->finish();
}

void DrawnPrinter::cancel() { canvas_->cancel(); }

std::string DrawnPrinter::failure() const { return canvas_->failure(); }
