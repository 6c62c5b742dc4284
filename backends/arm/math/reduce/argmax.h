// Index of the largest value along one axis. With the input of dims d and
// the (non-negative) axis a viewed as outer x size x in_stride (outer =
// d[0..a), size = d[a], in_stride = d[a+1..]), the index for (n, k) goes to
// n * out_channel + k, out_channel being the product of the output dims from
// a on; so the output may keep the axis as extent 1 or drop it. The first
// occurrence of the maximum wins; a float NaN never compares greater. An
// empty axis gives index 0. Nothing is written, and the output not sized,
// when outer or in_stride is 0. Runs on the calling thread.
#pragma once

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// Instances: T float, int64_t, int32_t, int16_t, uint8_t; IndexT int32_t,
// int64_t. The output is typed IndexT through mutable_data, its dims kept.
template <typename T, typename IndexT>
void argmax_func(const TensorZent* input, int axis, TensorZent* output);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
