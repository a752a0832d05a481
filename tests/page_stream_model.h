#ifndef TESTS_PAGE_STREAM_MODEL_H_
#define TESTS_PAGE_STREAM_MODEL_H_

#include <string>

// What the printer gets for `file`, worked out the plain way and apart from
// the program's own code: the top margin, each tab as three spaces, and a
// form feed and the margin before every 60th carriage return.
inline std::string page_stream_model(const std::string& file) {
  const std::string margin = "\r\n\r\n\r\n";
  std::string stream = margin;
  int carriage_returns = 0;
  for (const char byte : file) {
    if (byte == '\t') {
      stream += "   ";
      continue;
    }
    if (byte == '\r' && ++carriage_returns % 60 == 0) stream += "\f" + margin;
    stream += byte;
  }
  return stream;
}

#endif  // TESTS_PAGE_STREAM_MODEL_H_
