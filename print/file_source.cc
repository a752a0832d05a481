#include "file_source.h"

#include "write_all.h"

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
    if (copy_.is_open() && !add_to_copy(buffer_ + begin_, end_ - begin_)) return false;
    if (!fill()) break;
  }
  if (error_ != 0) return false;
  return restart();
}

bool FileSource::add_to_copy(const unsigned char* bytes, std::size_t count) {
  error_ = write_all(copy_, bytes, count);
  copy_failed_ = error_ != 0;
  return !copy_failed_;
}
