// slice<T>: copies a box out of a row-major tensor, for the ARM slice
// kernel (float, int32_t, int64_t and bool).
//
// For each entry i of `axes` (axis a, source extent dim > 0): end = ends[i]
// (plus dim when negative) clamped to [0, dim], start = starts[i] (plus dim
// when negative) raised to at least 0; the box takes [start, end) on a. A
// later entry for the same axis replaces an earlier one; axes not listed
// are copied whole. When any extent of the box is not positive nothing is
// copied; otherwise `dst` must hold the box's element count. An axis outside
// [0, rank) is fatal. Runs on the calling thread.
//
// The box copy is plain memory traffic, the same on every target: this is
// the host routine, whose contiguous runs are memcpy calls.
#pragma once

#include "backends/host/math/slice.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

using host::math::slice;

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
