#ifndef PRINT_PDF_PAGE_GROUPS_H_
#define PRINT_PDF_PAGE_GROUPS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "page_stream.h"

// A PDF document on its way to `output` with each page's transparency group
// blanked: the entry cairo puts in every page's dictionary, though a sheet
// has nothing transparent, is one that makes a spooler's PostScript writer
// draw the page as a picture. The entry is written over with as many spaces
// (its line ends kept), so that every offset of the cross-reference table
// stays right; stream data passes as it is.
class PageGroupBlanking : public ByteSink {
 public:
  explicit PageGroupBlanking(ByteSink& output) : output_(output) {}
  bool write(const unsigned char* bytes, std::size_t count) override;
  // Hands over the bytes held back, the start of what may yet be an entry;
  // false when the output fails.
  bool flush();

  // The entry exactly as cairo writes it in a page's dictionary.
  static constexpr std::string_view page_group =
      "   /Group <<\n"
      "      /Type /Group\n"
      "      /S /Transparency\n"
      "      /I true\n"
      "      /CS /DeviceRGB\n"
      "   >>\n";

 private:
  // Hands over the first `count` held bytes.
  bool pass(std::size_t count);

  ByteSink& output_;
  std::string held_;
  bool in_stream_ = false;
};

#endif  // PRINT_PDF_PAGE_GROUPS_H_
