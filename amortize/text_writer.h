#ifndef AMORTIZE_TEXT_WRITER_H_
#define AMORTIZE_TEXT_WRITER_H_

#include <string>
#include <string_view>

#include "system_handle.h"

// Buffered text output to an open file, each '\n' sent as CR LF.
// The first failure is kept; later output is dropped, as nobody can see it.
class TextWriter {
 public:
  explicit TextWriter(SystemHandle handle);

  void write(std::string_view text);
  // False once any write has failed.
  bool flush();
  // The system's code for the first failure (see write_all), 0 while there
  // is none.
  int error() const { return error_; }

 private:
  SystemHandle handle_;
  int error_ = 0;
  std::string buffer_;
};

#endif  // AMORTIZE_TEXT_WRITER_H_
