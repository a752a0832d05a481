/*
 * Replaces console and schedule file with memory, so that tests can script the input and inspect
 * everything written. FakeFile keeps its results in a FakeFileRecord that belongs to the test,
 * because the program owns the file object and may destroy it before the test looks. The creator
 * from fake_file_creator links the two and can be told to fail at creation or at writing.
 */
#ifndef AMORTIZE_FAKE_CONSOLE_TEST_H_
#define AMORTIZE_FAKE_CONSOLE_TEST_H_

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "console.h"
#include "schedule.h"

// Scripted input, recorded output; '\n' is kept as it was written.
class FakeConsole : public Console {
 public:
  explicit FakeConsole(std::string input) : input_(std::move(input)) {}

  void write(std::string_view text) override { output += text; }
  std::optional<unsigned char> read_key() override {
    // The hook runs before the key is taken, even at the end of input, so a test can examine what
    // was written or flushed by then.
    if (on_key) on_key();
    return next();
  }
  std::optional<unsigned char> read_line_byte() override { return next(); }
  bool flush() override { return true; }

  std::string output;
  std::function<void()> on_key;

 private:
  std::optional<unsigned char> next() {
    if (position_ == input_.size()) return std::nullopt;
    return static_cast<unsigned char>(input_[position_++]);
  }
  std::string input_;
  std::size_t position_ = 0;
};

// What the program wrote to its file, and what of it had been flushed.
struct FakeFileRecord {
  int creations = 0;
  std::string text;
  std::string flushed;
  bool closed = false;
};

class FakeFile : public OutputFile {
 public:
  // The record is held by reference and must outlive the file.
  FakeFile(FakeFileRecord& record, bool fails) : record_(record), fails_(fails) {}
  void write(std::string_view text) override { record_.text += text; }
  bool flush() override {
    // The text counts as flushed even when the file is set to fail.
    record_.flushed = record_.text;
    return !fails_;
  }
  int close() override {
    record_.closed = true;
    return flush() ? 0 : ENOSPC;
  }

 private:
  FakeFileRecord& record_;
  bool fails_;
};

enum class FileBehaviour { works, cannot_create, write_fails };

inline FileCreator fake_file_creator(FakeFileRecord& record,
                                     FileBehaviour behaviour = FileBehaviour::works) {
  return [&record, behaviour](const char* name) -> CreatedFile {
    // A wrong name fails before the count, so creations stays 0; a refused creation under the
    // right name is counted.
    if (std::string(name) != "amortize.txt") return {nullptr, ENOENT};
    ++record.creations;
    if (behaviour == FileBehaviour::cannot_create) return {nullptr, EACCES};
    return {std::make_unique<FakeFile>(record, behaviour == FileBehaviour::write_fails)};
  };
}

#endif  // AMORTIZE_FAKE_CONSOLE_TEST_H_
