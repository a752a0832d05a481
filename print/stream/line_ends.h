#ifndef PRINT_LINE_ENDS_H_
#define PRINT_LINE_ENDS_H_

#include <span>
#include <vector>

// How the file's line feeds reach a printer.
enum class LineEnds {
  // Byte for byte: a device or a raw queue's printer moves its carriage as
  // its own settings say.
  as_written,
  // As a terminal shows them (its onlcr): a line feed that no carriage
  // return precedes ends the line, as a carriage return and a line feed do.
  terminal,
};

// Gives each line feed of a stream, read block by block, that no carriage
// return precedes the carriage return a terminal adds before it, so that
// the page stream counts it as a line and the sheet starts the next line at
// its first column.
class TerminalLineEnds {
 public:
  // `bytes` as a terminal ends their lines, in `converted` (emptied first).
  void convert(std::span<const unsigned char> bytes, std::vector<unsigned char>& converted);

 private:
  bool after_return_ = false;
};

#endif  // PRINT_LINE_ENDS_H_
