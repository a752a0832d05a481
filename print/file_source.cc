#include "file_source.h"

#include "write_all.h"

ByteSource::Block FileSource::read() {
  if (error_ == 0 && !held_) fill();
  held_ = false;
  if (error_ != 0) return {Status::read_error, {}};
  if (end_ == 0) return {Status::end_of_file, {}};
  return {Status::bytes, {buffer_, end_}};
}

bool FileSource::ready() const { return held_ || error_ != 0 || regular_file_ || readable_now(); }

bool FileSource::look_ahead(const std::function<void(const unsigned char*, std::size_t)>& look) {
  if (!regular_file_ && !start_copy()) return false;
  for (;;) {
    const Block block = read();
    if (block.status == Status::read_error) return false;
    if (block.status == Status::end_of_file) break;
    look(block.bytes.data(), block.bytes.size());
    if (copy_.is_open() && !add_to_copy(block.bytes.data(), block.bytes.size())) return false;
  }
  return restart();
}

bool FileSource::add_to_copy(const unsigned char* bytes, std::size_t count) {
  error_ = write_all(copy_, bytes, count);
  copy_failed_ = error_ != 0;
  return !copy_failed_;
}
