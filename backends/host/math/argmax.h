// host::math::argmax_func<T, IndexT>: the index of the largest value along
// one axis. With X of dims d and the (non-negative) axis a viewed as outer x
// size x in_stride (outer = d[0..a), size = d[a], in_stride = d[a+1..]), the
// index for (n, k) goes to Out[n * out_channel + k], out_channel being the
// product of Out's dims from a on, so Out may keep the axis as extent 1 or
// drop it.
//
// Selection: the candidates are scanned in increasing index from index 0; a
// later one replaces the current choice unless the choice is strictly
// greater (an ordered comparison). Among equal maxima the last wins; a NaN
// candidate always replaces the choice and any candidate replaces a NaN
// choice. The axis must hold an element when Out holds any (the kernel
// checks it). Out is typed IndexT through mutable_data, its dims kept.
// Runs on the calling thread.
#pragma once

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

// Instances: T float, int64_t, int32_t, int16_t, uint8_t; IndexT int32_t,
// int64_t.
template <typename T, typename IndexT>
void argmax_func(const TensorZent* x, int axis, TensorZent* out);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
