// slice<T>: copies a box out of a row-major tensor.
//
// For each entry i of `axes` (axis a, source extent dim > 0): end = ends[i]
// (plus dim when negative) clamped to [0, dim], start = starts[i] (plus dim
// when negative) raised to at least 0; the box takes [start, end) on a. A
// later entry for the same axis replaces an earlier one. Axes not listed are
// copied whole. When any extent of the box is not positive nothing is
// copied; otherwise `dst` must hold the box's element count.
//
// Instances: float, int32_t, int64_t and bool. axes, starts and ends have
// equal lengths; an axis outside [0, rank) is fatal. Runs on the calling
// thread.
#pragma once

#include <cstdint>
#include <vector>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

template <typename T>
void slice(const T* src, const std::vector<int64_t>& in_dims, const std::vector<int>& axes,
           const std::vector<int>& starts, const std::vector<int>& ends, T* dst);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
