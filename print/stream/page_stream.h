#ifndef PRINT_PAGE_STREAM_H_
#define PRINT_PAGE_STREAM_H_

#include <cstddef>
#include <span>
#include <vector>

#include "line_ends.h"

// Where the printer bytes go. Abstract so that the stream is the same for
// every kind of printer, and for the tests.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // All `count` bytes reach the printer before it returns; false on failure.
  virtual bool write(const unsigned char* bytes, std::size_t count) = 0;
};

// Where the file's bytes come from, a block at a time.
class ByteSource {
 public:
  enum class Status { bytes, end_of_file, read_error };
  struct Block {
    Status status;
    // Never empty with `Status::bytes`; valid until the next read.
    std::span<const unsigned char> bytes;
  };
  virtual ~ByteSource() = default;
  // The next block of the file, or its end, or the failure of the read.
  virtual Block read() = 0;
  // Whether a read now returns at once. False where it may wait for more
  // input (a pipe, a terminal), and where that cannot be told.
  virtual bool ready() const = 0;
};

// The printer byte stream: a top margin, then the file's bytes with each tab
// as three spaces and a form feed and a new margin before every 60th
// carriage return. Lines are counted by carriage returns alone. The bytes
// are gathered and handed to the printer in blocks; each block is
// `block_size` bytes but the last one handed over.
class PageStream {
 public:
  static constexpr int lines_per_page = 60;
  static constexpr int tab_spaces = 3;
  // As much as a printer takes in one transfer, and one call per block keeps
  // the system's cost per byte small.
  static constexpr std::size_t block_size = 64 * 1024;

  explicit PageStream(ByteSink& printer);

  // The top margin of the first page.
  bool start();
  // What `bytes` of the file become, in order; each block that fills is
  // handed over at once. False when the printer failed.
  bool put(std::span<const unsigned char> bytes);
  // Hands over what has been gathered; false when the printer failed.
  bool flush();
  // Whether bytes wait to be handed over.
  bool holding() const { return used_ > 0; }

 private:
  bool append(const unsigned char* bytes, std::size_t count);

  ByteSink& printer_;
  int line_count_ = 0;
  std::vector<unsigned char> block_;
  std::size_t used_ = 0;
};

enum class CopyResult { printed, read_failed, printer_failed };

// The whole stream: the margin, then every byte of `input` to its end, its
// line ends as `ends` says. Whatever was read has been handed over before
// this returns, also when a read failed; and before a read that may wait,
// so that a slow source reaches the printer as it comes.
CopyResult copy_to_printer(ByteSource& input, ByteSink& printer,
                           LineEnds ends = LineEnds::as_written);

#endif  // PRINT_PAGE_STREAM_H_
