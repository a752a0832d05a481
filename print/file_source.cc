#include "file_source.h"

ByteSource::Block FileSource::read() {
  if (error_ == 0 && !held_) fill();
  held_ = false;
  if (error_ != 0) return {Status::read_error, {}};
  if (end_ == 0) return {Status::end_of_file, {}};
  return {Status::bytes, {buffer_, end_}};
}

bool FileSource::ready() const { return held_ || error_ != 0 || readable_now(); }
