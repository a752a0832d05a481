#include "key_read_mode-win32.h"

#include <gtest/gtest.h>

#include <ios>

namespace {

TEST(KeyReadMode, KeysAloneWithoutEchoAsKeyEvents) {
  const struct {
    DWORD found;
    DWORD key_read;
  } cases[] = {
      // A console's usual input mode.
      {0x01f7, 0x01f1},
      // Virtual-terminal input (0x0200) on, as a terminal program leaves it.
      {0x02f7, 0x00f1},
      // Nothing on: Ctrl-C is made an interrupt all the same.
      {0x0000, 0x0001},
      // Window and mouse events (0x0008, 0x0010) stay as found.
      {0x0218, 0x0019},
  };
  for (const auto& c : cases) EXPECT_EQ(key_read_mode(c.found), c.key_read) << std::hex << c.found;
}

}  // namespace
