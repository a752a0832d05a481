#include "write_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

constexpr int nothing_taken = -1;

// What a writer that takes at most `most` units a call was handed, in
// order, and its calls; `fail_at` (from 1) the call that fails with 7.
struct ShortWriter {
  explicit ShortWriter(std::size_t most_units, int failing_call = 0)
      : most(most_units), fail_at(failing_call) {}
  std::size_t most;
  int fail_at;
  std::u16string out;
  int calls = 0;
  int write(std::u16string_view text) {
    return write_in_parts(text.data(), text.size(), nothing_taken,
                          [this](const char16_t* next, std::size_t chunk, std::size_t& taken) {
                            if (++calls == fail_at) return 7;
                            taken = std::min(chunk, most);
                            out.append(next, taken);
                            return 0;
                          });
  }
};

// Each short write goes on from where it stopped, until all is out.
TEST(WriteInParts, ShortWritesGoOnWhereTheyStopped) {
  const std::u16string text = u"0123456789abcdefghij";
  const struct {
    std::size_t most;
    int calls;
  } cases[] = {{1, 20}, {3, 7}, {7, 3}, {20, 1}, {1000, 1}};
  for (const auto& c : cases) {
    ShortWriter writer{c.most};
    EXPECT_EQ(writer.write(text), 0) << c.most;
    EXPECT_EQ(writer.out, text) << c.most;
    EXPECT_EQ(writer.calls, c.calls) << c.most;
  }
  ShortWriter none{1};
  EXPECT_EQ(none.write(u""), 0);
  EXPECT_EQ(none.calls, 0);
}

// A failure ends the writing with its code; a call that takes nothing is a
// failure too, rather than a loop without end.
TEST(WriteInParts, FailureAndNothingTakenEndIt) {
  ShortWriter failing{3, 3};
  EXPECT_EQ(failing.write(u"0123456789"), 7);
  EXPECT_EQ(failing.out, u"012345");
  ShortWriter stuck{0};
  EXPECT_EQ(stuck.write(u"0123"), nothing_taken);
  EXPECT_EQ(stuck.calls, 1);
}

}  // namespace
