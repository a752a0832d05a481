// Any bytes as the file: the printer stream equals a model written the plain
// way, and each file byte costs exactly one printer write.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "page_stream.h"
#include "page_stream_model.h"

namespace {

class Source : public ByteSource {
 public:
  explicit Source(const std::string& bytes) : bytes_(bytes) {}
  int next() override {
    return position_ < bytes_.size() ? static_cast<unsigned char>(bytes_[position_++])
                                     : end_of_file;
  }

 private:
  const std::string& bytes_;
  std::size_t position_ = 0;
};

class Sink : public ByteSink {
 public:
  bool write(const unsigned char* bytes, std::size_t count) override {
    out.append(reinterpret_cast<const char*>(bytes), count);
    ++writes;
    return true;
  }
  std::string out;
  std::size_t writes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  Source source(file);
  Sink sink;
  if (copy_to_printer(source, sink) != CopyResult::printed) std::abort();
  if (sink.out != page_stream_model(file) || sink.writes != size + 1) std::abort();
  return 0;
}
