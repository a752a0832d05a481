#include "file_source.h"

int FileSource::next() {
  if (begin_ == end_) {
    if (error_ != 0) return read_error;
    if (!fill()) return error_ != 0 ? read_error : end_of_file;
  }
  return buffer_[begin_++];
}
