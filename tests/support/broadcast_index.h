// The element of a broadcast operand that meets an element of the larger
// one, written out plainly for the references of the element-wise and
// comparison tests.
#pragma once

#include <cstdint>
#include <vector>

namespace morvik {
namespace zent {
namespace test {

// The position in Y (dims `y`) that element `i` of X (dims `x`) pairs with:
// Y placed from dim `axis` of X on (-1: on X's trailing dims), an extent of
// 1 repeated.
inline int64_t BroadcastIndex(const std::vector<int64_t>& x, const std::vector<int64_t>& y,
                              int axis, int64_t i) {
  const int rx = static_cast<int>(x.size()), ry = static_cast<int>(y.size());
  const int at = axis == -1 ? rx - ry : axis;
  std::vector<int64_t> pos(x.size());
  for (int d = rx - 1; d >= 0; --d) {
    pos[d] = i % x[d];
    i /= x[d];
  }
  int64_t index = 0;
  for (int d = 0; d < ry; ++d) index = index * y[d] + (y[d] == 1 ? 0 : pos[at + d]);
  return index;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
