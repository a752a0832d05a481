#ifndef PRINT_FILE_SOURCE_H_
#define PRINT_FILE_SOURCE_H_

#include <cstddef>

#include "page_stream.h"
#include "system_handle.h"

// The file to print, read raw through a buffer to its physical end.
class FileSource : public ByteSource {
 public:
  FileSource() = default;
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // Opens `path` and reads its first block, so that a path that cannot be
  // read (a directory, say) fails here, before the printer is touched.
  bool open(const char* path);
  Block read() override;
  bool ready() const override;
  // The system's code for the failed open or read; 0 while none has failed.
  int error() const { return error_; }

 private:
  bool fill();
  // Whether the file has bytes, or its end, to give at once.
  bool readable_now() const;

  SystemHandle handle_;
  int error_ = 0;
  unsigned char buffer_[65536];
  std::size_t end_ = 0;
  // The buffer holds a block not handed out yet: the first, which `open` read.
  bool held_ = false;
};

#endif  // PRINT_FILE_SOURCE_H_
