#ifndef PRINT_PDF_CANVAS_H_
#define PRINT_PDF_CANVAS_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "page_layout.h"
#include "page_stream.h"
#include "sheet_geometry.h"

// Sheets drawn as the pages of one PDF document, in a fixed-pitch font of
// the system's font configuration, embedded as a subset with its map back
// to the characters, so that the text can be searched and copied.
class PdfSheets {
 public:
  virtual ~PdfSheets() = default;
  // Draws one sheet of 80 by 66 cells and hands its page over; false when
  // it could not be made or handed over.
  virtual bool print_sheet(const Sheet& sheet) = 0;
  // Ends the document, with the font; false as for a sheet.
  virtual bool finish() = 0;
  // Why the document could not be made; empty when it was the output that
  // failed.
  virtual std::string failure() const = 0;
};

// A document on `media`, its sheets shaped by `sheet_options`, whose bytes
// go to `output` as each page is done, and whose end comes at `finish`;
// nothing is written before the first sheet. `title` names the document.
// Null when no usable font is found or the sheet has no room for the grid;
// `failure` then says why.
std::unique_ptr<PdfSheets> open_pdf_sheets(const Media& media, const SheetOptions& sheet_options,
                                           std::string_view title, ByteSink& output,
                                           std::string& failure);

#endif  // PRINT_PDF_CANVAS_H_
