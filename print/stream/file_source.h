#ifndef PRINT_FILE_SOURCE_H_
#define PRINT_FILE_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "page_stream.h"
#include "system_handle.h"

// The file to print, read raw through a buffer to its physical end, once or
// twice.
class FileSource : public ByteSource {
 public:
  FileSource() = default;
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // Opens `path` and reads its first block, so that a path that cannot be
  // read (a directory, say) fails here, before the printer is touched.
  bool open(const char* path);
  // Before the first `read`: reads the whole file through, handing `look`
  // each block, and goes back to its start, so that `read` reads it all
  // again. An input that cannot be read twice (a pipe, a FIFO, a device) is
  // copied to a temporary file as it is read, which takes no more memory as
  // the file grows, and is read again from there. False when a read or the
  // copy failed. The second reading then fails as `changed` if it does not
  // end where the first did, with the same bytes.
  bool look_ahead(const std::function<void(const unsigned char*, std::size_t)>& look);
  Block read() override;
  bool ready() const override;
  // The system's code for the failed open or read; 0 while none has failed.
  int error() const { return error_; }
  // The temporary copy, named by its folder, when making it failed; empty
  // when it did not.
  std::string failed_copy() const { return copy_failed_ ? copy_name_ : std::string(); }
  // Whether the second reading failed because the file was not what the
  // first reading found: longer, shorter, or other bytes.
  bool changed() const { return changed_; }

 private:
  bool fill();
  // Whether the file has bytes, or its end, to give at once.
  bool readable_now() const;
  // Whether the input can be read again from its start as it is.
  bool rereadable() const;
  // Makes the temporary copy; false when it cannot.
  bool start_copy();
  bool add_to_copy(const unsigned char* bytes, std::size_t count);
  // Back to the start of the file, or of its copy, with the first block read.
  bool restart();

  // A reading's length and running checksum (64-bit FNV-1a): cheap, and a
  // change the length keeps is still seen.
  struct Tally {
    std::uint64_t length = 0;
    std::uint64_t checksum = 0xcbf29ce484222325;
    void add(const unsigned char* bytes, std::size_t count);
    bool operator==(const Tally&) const = default;
  };

  SystemHandle handle_;
  // A regular file, read twice in place and never waited for; found once,
  // at the open, rather than asked of the system at every block.
  bool regular_file_ = false;
  SystemHandle copy_;
  std::string copy_name_;
  bool copy_failed_ = false;
  int error_ = 0;
  unsigned char buffer_[65536];
  std::size_t end_ = 0;
  // The buffer holds a block not handed out yet: the first, which `open` read.
  bool held_ = false;
  // The first reading, once `look_ahead` has made it, and the second so far.
  std::optional<Tally> first_reading_;
  Tally second_reading_;
  bool changed_ = false;
};

#endif  // PRINT_FILE_SOURCE_H_
