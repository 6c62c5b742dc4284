// host::math::split_func<T>: cuts a row-major tensor along one axis into
// the output tensors, in list order.
//
// `in_strides[i]` is the product of the input's extents from i to the last
// (so in_strides[0] is its element count). Each output takes the next run
// of its own extent along the axis: before = the product of its extents
// ahead of the axis, and for each of those rows its block (output stride at
// the axis) is copied from the input row (input stride at the axis). An
// output without elements copies nothing and takes no part of the axis.
// An output whose rows would read past the input, or an axis outside the
// stride list, is fatal. Element counts are below 2^31 (the callers check).
//
// Instances: float, int and int64_t. The ARM RNN kernel uses it too.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

// stride[r-1] = the last extent, stride[i] = stride[i+1] * extent i.
std::vector<int> split_strides(const DDim& dims);

template <typename T>
void split_func(const T* din, const std::vector<TensorZent*>& outputs, int axis,
                const std::vector<int>& in_strides);

extern template void split_func<float>(const float*, const std::vector<TensorZent*>&, int,
                                       const std::vector<int>&);
extern template void split_func<int>(const int*, const std::vector<TensorZent*>&, int,
                                     const std::vector<int>&);
extern template void split_func<int64_t>(const int64_t*, const std::vector<TensorZent*>&, int,
                                         const std::vector<int>&);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
