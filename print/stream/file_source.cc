#include "file_source.h"

#include "write_all.h"

void FileSource::Tally::add(const unsigned char* bytes, std::size_t count) {
  length += count;
  for (std::size_t i = 0; i < count; ++i) checksum = (checksum ^ bytes[i]) * 0x100000001b3;
}

ByteSource::Block FileSource::read() {
  if (error_ == 0 && !changed_ && !held_) fill();
  held_ = false;
  if (error_ != 0 || changed_) return {Status::read_error, {}};
  if (first_reading_) {
    // A file that grows fails as soon as it passes the first reading's end;
    // one that shrinks or changes in place fails at its end.
    second_reading_.add(buffer_, end_);
    changed_ = second_reading_.length > first_reading_->length ||
               (end_ == 0 && second_reading_ != *first_reading_);
    if (changed_) return {Status::read_error, {}};
  }
  if (end_ == 0) return {Status::end_of_file, {}};
  return {Status::bytes, {buffer_, end_}};
}

bool FileSource::ready() const { return held_ || error_ != 0 || regular_file_ || readable_now(); }

bool FileSource::look_ahead(const std::function<void(const unsigned char*, std::size_t)>& look) {
  if (!regular_file_ && !start_copy()) return false;
  Tally first;
  for (;;) {
    const Block block = read();
    if (block.status == Status::read_error) return false;
    if (block.status == Status::end_of_file) break;
    look(block.bytes.data(), block.bytes.size());
    first.add(block.bytes.data(), block.bytes.size());
    if (copy_.is_open() && !add_to_copy(block.bytes.data(), block.bytes.size())) return false;
  }
  first_reading_ = first;
  return restart();
}

bool FileSource::add_to_copy(const unsigned char* bytes, std::size_t count) {
  error_ = write_all(copy_, bytes, count);
  copy_failed_ = error_ != 0;
  return !copy_failed_;
}
