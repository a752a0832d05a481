#include "file_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A fresh folder of the test's own, set as the temporary folder while it lasts.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "file-source-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) old_ = old;
    ::setenv("TMPDIR", path_.c_str(), 1);
  }
  ~TemporaryFolder() {
    if (old_.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", old_.c_str(), 1);
    }
    fs::remove_all(path_);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  std::string old_;
};

// Every byte value, many times over, with no block-sized period.
std::string sample(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

// What `look_ahead` hands over, then what `read` reads after it.
struct TwoReadings {
  bool looked;
  std::string first;
  std::string second;
};

TwoReadings read_twice(FileSource& source) {
  TwoReadings readings{};
  readings.looked = source.look_ahead([&](const unsigned char* bytes, std::size_t count) {
    readings.first.append(reinterpret_cast<const char*>(bytes), count);
  });
  for (ByteSource::Block block = source.read(); block.status == ByteSource::Status::bytes;
       block = source.read()) {
    readings.second.append(block.bytes.begin(), block.bytes.end());
  }
  return readings;
}

TEST(FileSource, ReadsAFileTwiceWhole) {
  const TemporaryFolder folder;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{3 * 65536 + 17}}) {
    const std::string content = sample(size);
    const fs::path path = folder.path() / "file.txt";
    {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(size));
      ::close(fd);
    }
    FileSource source;
    ASSERT_TRUE(source.open(path.c_str()));
    const TwoReadings readings = read_twice(source);
    EXPECT_TRUE(readings.looked) << size;
    EXPECT_TRUE(readings.first == content) << size;
    EXPECT_TRUE(readings.second == content) << size;
    EXPECT_EQ(source.error(), 0);
    // A file that can be read again is not copied.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
  }
}

TEST(FileSource, ReadsAFifoTwiceThroughACopyThatLeavesNothingBehind) {
  const TemporaryFolder folder;
  const fs::path fifo = folder.path() / "input.pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Written in pieces of odd sizes, as a writer at the other end might.
  const std::string content = sample(5 * 65536 + 123);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    for (std::size_t at = 0; fd >= 0 && at < content.size(); at += 10007) {
      const std::size_t count = std::min<std::size_t>(10007, content.size() - at);
      if (::write(fd, content.data() + at, count) != static_cast<ssize_t>(count)) break;
    }
    if (fd >= 0) ::close(fd);
  });
  {
    FileSource source;
    const bool opened = source.open(fifo.c_str());
    const TwoReadings readings = read_twice(source);
    writer.join();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(readings.looked);
    EXPECT_EQ(readings.first.size(), content.size());
    EXPECT_TRUE(readings.first == content);
    EXPECT_EQ(readings.second.size(), content.size());
    EXPECT_TRUE(readings.second == content);
    // The copy has no name even while it is read.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
  }
}

TEST(FileSource, CopyThatCannotBeMadeIsAFailedRead) {
  const TemporaryFolder folder;
  const fs::path fifo = folder.path() / "input.pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = (folder.path() / "gone").string();
  ::setenv("TMPDIR", missing.c_str(), 1);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t written = ::write(fd, "text", 4);
      ::close(fd);
    }
  });
  FileSource source;
  const bool opened = source.open(fifo.c_str());
  bool looked = true;
  if (opened) looked = source.look_ahead([](const unsigned char*, std::size_t) {});
  writer.join();
  ASSERT_TRUE(opened);
  EXPECT_FALSE(looked);
  EXPECT_EQ(source.error(), ENOENT);
  EXPECT_EQ(source.failed_copy(), "temporary copy in " + missing);
}

// The second reading must be the first again: longer, shorter or other
// bytes fail it, and a file written over with the same bytes does not.
TEST(FileSource, SecondReadingThatDiffersFails) {
  const TemporaryFolder folder;
  const std::string content = sample(3 * 65536 + 17);
  const struct {
    const char* name;
    std::size_t at;       // where the file is written over, or cut
    std::string written;  // what is written there
    bool cut;             // cut at `at` before the writing
    bool differs;
  } cases[] = {
      {"same bytes again", 1000, content.substr(1000, 10), false, false},
      {"one byte shorter", content.size() - 1, "", true, true},
      {"cut to one block", 65536, "", true, true},
      {"one byte longer", content.size(), "x", false, true},
      {"one byte changed in its middle", 100000,
       std::string(1, static_cast<char>(content[100000] ^ 1)), false, true},
      {"the last byte changed", content.size() - 1,
       std::string(1, static_cast<char>(content.back() ^ 0x80)), false, true},
  };
  for (const auto& c : cases) {
    const fs::path path = folder.path() / "file.txt";
    {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
      ::close(fd);
    }
    FileSource source;
    ASSERT_TRUE(source.open(path.c_str()));
    ASSERT_TRUE(source.look_ahead([](const unsigned char*, std::size_t) {})) << c.name;
    {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (c.cut) {
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(c.at)), 0);
      }
      ASSERT_EQ(::pwrite(fd, c.written.data(), c.written.size(), static_cast<off_t>(c.at)),
                static_cast<ssize_t>(c.written.size()));
      ::close(fd);
    }
    std::size_t read = 0;
    ByteSource::Block block = source.read();
    for (; block.status == ByteSource::Status::bytes; block = source.read()) {
      read += block.bytes.size();
    }
    EXPECT_EQ(block.status,
              c.differs ? ByteSource::Status::read_error : ByteSource::Status::end_of_file)
        << c.name;
    EXPECT_EQ(source.changed(), c.differs) << c.name;
    EXPECT_EQ(source.error(), 0) << c.name;
    // Nothing past the first reading's end is handed on.
    EXPECT_LE(read, content.size()) << c.name;
  }
}

}  // namespace
