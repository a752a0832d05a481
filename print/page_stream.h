#ifndef PRINT_PAGE_STREAM_H_
#define PRINT_PAGE_STREAM_H_

#include <cstddef>

// Where the printer bytes go. Abstract so it can be mocked out for tests.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // All `count` bytes reach the printer before it returns; false on failure.
  virtual bool write(const unsigned char* bytes, std::size_t count) = 0;
};

// Where the file's bytes come from. Abstract so it can be mocked out for tests.
class ByteSource {
 public:
  static constexpr int end_of_file = -1;
  static constexpr int read_error = -2;
  virtual ~ByteSource() = default;
  // The next byte as 0 to 255, or end_of_file, or read_error.
  virtual int next() = 0;
};

// The printer byte stream: a top margin, then the file's bytes with each tab
// as three spaces and a form feed and a new margin before every 60th
// carriage return. Lines are counted by carriage returns alone.
class PageStream {
 public:
  static constexpr int lines_per_page = 60;
  static constexpr int tab_spaces = 3;

  explicit PageStream(ByteSink& printer) : printer_(printer) {}

  // The top margin of the first page.
  bool start();
  // Sends what one byte of the file becomes, in one write; false when the
  // printer failed.
  bool put(unsigned char byte);

 private:
  ByteSink& printer_;
  int line_count_ = 0;
};

enum class CopyResult { printed, read_failed, printer_failed };

// The whole stream: the margin, then every byte of `input` to its end.
CopyResult copy_to_printer(ByteSource& input, ByteSink& printer);

#endif  // PRINT_PAGE_STREAM_H_
