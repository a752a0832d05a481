#ifndef PLATFORM_WRITE_PARTS_H_
#define PLATFORM_WRITE_PARTS_H_

#include <algorithm>
#include <cstddef>

#include "write_all.h"

// Hands `count` units from `units` to `write` until all of them have gone
// out, at most `largest_write` a call, each call going on where the one
// before stopped: `write(next, chunk, taken)` returns 0 and sets `taken` to
// how many units it took, or returns the system's code for its failure. A
// call that takes nothing fails as `nothing_taken`.
template <typename Unit, typename Write>
int write_in_parts(const Unit* units, std::size_t count, int nothing_taken, Write write) {
  while (count > 0) {
    std::size_t taken = 0;
    if (const int failure = write(units, std::min(count, largest_write), taken); failure != 0) {
      return failure;
    }
    if (taken == 0) return nothing_taken;
    taken = std::min(taken, count);
    units += taken;
    count -= taken;
  }
  return 0;
}

#endif  // PLATFORM_WRITE_PARTS_H_
