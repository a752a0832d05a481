/*
 * Implements the schedule file as a writer on top of a system handle: text goes through the
 * writer, and closing flushes it before the handle is released.
 */
#include "output_file.h"

#include <memory>

#include "open_for_writing.h"
#include "text_writer.h"
#include "write_all.h"

namespace {

// The schedule file, which it owns and closes with a checked result.
class ScheduleFile : public OutputFile {
 public:
  explicit ScheduleFile(SystemHandle handle) : handle_(handle), writer_(handle) {}
  // Drops the result, so a caller that needs it must call close() first.
  ~ScheduleFile() override { close(); }

  void write(std::string_view text) override { writer_.write(text); }
  bool flush() override { return writer_.flush(); }
  int close() override {
    if (!handle_.is_open()) return close_error_;
    close_error_ = writer_.flush() ? 0 : writer_.error();
    // Closed even when the flush failed, so the handle is not leaked; the flush error, being
    // first, is the one kept.
    const int closed = close_handle(handle_);
    if (close_error_ == 0) close_error_ = closed;
    // Makes a later close(), including the destructor's, return the stored result instead of
    // closing twice.
    handle_ = SystemHandle{};
    return close_error_;
  }

 private:
  SystemHandle handle_;
  TextWriter writer_;
  int close_error_ = 0;
};

}  // namespace

CreatedFile create_output_file(const char* name) {
  const OpenedFile opened = open_for_writing(name, WriteMode::replace);
  if (!opened.handle.is_open()) return {nullptr, opened.error};
  return {std::make_unique<ScheduleFile>(opened.handle)};
}
