#include "output_file.h"

#include "fd_io.h"
#include "fd_writer.h"

namespace {

class FdOutputFile : public OutputFile {
 public:
  explicit FdOutputFile(int fd) : fd_(fd), writer_(fd) {}
  ~FdOutputFile() override { close(); }

  void write(std::string_view text) override { writer_.write(text); }
  bool flush() override { return writer_.flush(); }
  int close() override {
    if (fd_ < 0) return close_error_;
    close_error_ = writer_.flush() ? 0 : writer_.error();
    const int closed = close_fd(fd_);
    if (close_error_ == 0) close_error_ = closed;
    fd_ = -1;
    return close_error_;
  }

 private:
  int fd_;
  FdWriter writer_;
  int close_error_ = 0;
};

}  // namespace

std::unique_ptr<OutputFile> output_file_on(int fd) { return std::make_unique<FdOutputFile>(fd); }
