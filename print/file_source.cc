#include "file_source.h"

int FileSource::next() {
  if (begin_ == end_) {
    if (error_ != 0) return read_error;
    if (!fill()) return error_ != 0 ? read_error : end_of_file;
  }
  return buffer_[begin_++];
}

bool FileSource::look_ahead(const std::function<void(const unsigned char*, std::size_t)>& look) {
  if (!rereadable() && !start_copy()) return false;
  // The block `open` read comes first.
  while (end_ > begin_) {
    look(buffer_ + begin_, end_ - begin_);
    if (copy_fd_ >= 0 && !add_to_copy(buffer_ + begin_, end_ - begin_)) return false;
    if (!fill()) break;
  }
  if (error_ != 0) return false;
  return restart();
}
