/*
 * Walks the input as outer x size x in_stride and, for each line along the axis, keeps a running
 * maximum and its position, storing the position alone. The template body lives here, so the types
 * callable from elsewhere are those instantiated at the end.
 */
#include "backends/arm/math/reduce/argmax.h"

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

template <typename T, typename IndexT>
void argmax_func(const TensorZent* input, int axis, TensorZent* output) {
  const DDim& in_dims = input->dims();
  const int rank = static_cast<int>(in_dims.size());
  const int64_t size = in_dims[axis];
  const int64_t outer = in_dims.count(0, axis);
  const int64_t in_stride = in_dims.count(axis + 1, rank);
  const int64_t in_channel = size * in_stride;
  const DDim& out_dims = output->dims();
  // Input {2, 3, 4} with axis 1 gives 4 whether the output is {2, 1, 4} or {2, 4}.
  const int64_t out_channel = out_dims.count(axis, static_cast<int>(out_dims.size()));
  if (outer == 0 || in_stride == 0) return;

  IndexT* out = output->mutable_data<IndexT>();
  // Handled apart because the scan below reads plane[k] before testing size.
  if (size == 0) {
    // No value to read along an empty axis.
    for (int64_t n = 0; n < outer; ++n) {
      for (int64_t k = 0; k < in_stride; ++k) out[n * out_channel + k] = 0;
    }
    return;
  }
  const T* in = input->data<T>();
  for (int64_t n = 0; n < outer; ++n) {
    const T* plane = in + n * in_channel;
    for (int64_t k = 0; k < in_stride; ++k) {
      T max_value = plane[k];
      IndexT max_index = 0;
      for (int64_t i = 1; i < size; ++i) {
        const T v = plane[i * in_stride + k];
        // Strict, so {3, 7, 7} gives 1. A NaN at index 0 is never displaced and gives 0.
        if (v > max_value) {
          max_value = v;
          max_index = static_cast<IndexT>(i);
        }
      }
      out[n * out_channel + k] = max_index;
    }
  }
}

#define MORVIK_ARGMAX_INSTANCES(T)                                                  \
  template void argmax_func<T, int32_t>(const TensorZent*, int, TensorZent*); \
  template void argmax_func<T, int64_t>(const TensorZent*, int, TensorZent*);
MORVIK_ARGMAX_INSTANCES(float)
MORVIK_ARGMAX_INSTANCES(int64_t)
MORVIK_ARGMAX_INSTANCES(int32_t)
MORVIK_ARGMAX_INSTANCES(int16_t)
MORVIK_ARGMAX_INSTANCES(uint8_t)
#undef MORVIK_ARGMAX_INSTANCES

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
