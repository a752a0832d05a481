// Any bytes as the file, in blocks of any sizes, from a source that is ready
// or may wait: the printer stream equals a model written the plain way, and
// no write is empty or larger than a block.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "page_stream.h"
#include "page_stream_model.h"

namespace {

// The file in blocks whose sizes, and whether a read may wait, come from
// `shape` in turn.
class Source : public ByteSource {
 public:
  Source(const std::string& bytes, const std::string& shape) : bytes_(bytes), shape_(shape) {}
  Block read() override {
    if (position_ == bytes_.size()) return {Status::end_of_file, {}};
    const unsigned char step = shape_.empty() ? 0xff : shape_[turn_++ % shape_.size()];
    ready_ = (step & 0x80) != 0;
    const std::size_t count = std::min<std::size_t>(1 + (step & 0x7f), bytes_.size() - position_);
    const auto* start = reinterpret_cast<const unsigned char*>(bytes_.data()) + position_;
    position_ += count;
    return {Status::bytes, {start, count}};
  }
  bool ready() const override { return ready_; }

 private:
  const std::string& bytes_;
  const std::string& shape_;
  std::size_t position_ = 0;
  std::size_t turn_ = 0;
  bool ready_ = true;
};

class Sink : public ByteSink {
 public:
  bool write(const unsigned char* bytes, std::size_t count) override {
    if (count == 0 || count > PageStream::block_size) std::abort();
    out.append(reinterpret_cast<const char*>(bytes), count);
    return true;
  }
  std::string out;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first bytes shape the blocks; the rest is the file.
  const std::size_t shape_size = size > 0 ? std::min<std::size_t>(data[0] % 8, size - 1) : 0;
  const std::string shape(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), shape_size);
  const std::size_t file_start = size > 0 ? 1 + shape_size : 0;
  const std::string file(reinterpret_cast<const char*>(data) + file_start, size - file_start);
  Source source(file, shape);
  Sink sink;
  if (copy_to_printer(source, sink) != CopyResult::printed) std::abort();
  if (sink.out != page_stream_model(file)) std::abort();
  return 0;
}
