// host::math::slice<T>: copies an axis-aligned box out of a row-major tensor.
//
// For each entry i of `axes` (axis a, source extent e > 0): start =
// starts[i] (plus e when negative) raised to at least 0; end = ends[i] (plus
// e when negative) clamped to [0, e]; the box takes [start, end) on a. A
// later entry for the same axis replaces an earlier one; axes not listed,
// and axes of extent 0 or less, are taken whole. When any extent of the box
// is not positive nothing is copied; otherwise `dst` must hold the box's
// element count (one for a rank-0 source, which names no axis). An axis
// outside [0, rank), or unequal list lengths, are fatal.
//
// Instances: float, int32_t, int64_t and bool (the ARM slice routine shares
// this one). Runs on the calling thread.
#pragma once

#include <cstdint>
#include <vector>

namespace morvik {
namespace zent {
namespace host {
namespace math {

template <typename T>
void slice(const T* src, const std::vector<int64_t>& in_dims, const std::vector<int>& axes,
           const std::vector<int>& starts, const std::vector<int>& ends, T* dst);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
