/*
 * Walks x along one axis for every combination of the other indices and stores the position of the
 * largest value in out. Elements along the axis lie in_stride apart, so the scan strides through
 * memory unless the axis is the last one.
 */
#include "backends/host/math/argmax.h"

#include <cstdint>

namespace morvik {
namespace zent {
namespace host {
namespace math {

template <typename T, typename IndexT>
void argmax_func(const TensorZent* x, int axis, TensorZent* out) {
  const DDim& x_dims = x->dims();
  const int rank = static_cast<int>(x_dims.size());
  const int64_t size = x_dims[axis];
  const int64_t in_stride = x_dims.count(axis + 1, rank);
  const int64_t in_channel = size * in_stride;
  const int64_t outer = x_dims.count(0, axis);
  const DDim& out_dims = out->dims();
  const int64_t out_channel = out_dims.count(axis, static_cast<int>(out_dims.size()));
  // Called before the early return so that an empty output still gets its element type.
  IndexT* dst = out->mutable_data<IndexT>();
  if (outer == 0 || in_stride == 0) return;
  const T* src = x->data<T>();
  for (int64_t n = 0; n < outer; ++n) {
    const T* plane = src + n * in_channel;
    for (int64_t k = 0; k < in_stride; ++k) {
      T best = plane[k];
      int64_t best_index = 0;
      for (int64_t i = 1; i < size; ++i) {
        // For dims {2, 3, 4} and axis 1, in_stride is 4 and in_channel 12; n = 1, i = 2, k = 2
        // reads element 12 + 8 + 2 = 22.
        const T v = plane[i * in_stride + k];
        // Not the same as v >= best, which is false for NaN. {1, 3, 3} yields index 2.
        if (!(best > v)) {
          best = v;
          best_index = i;
        }
      }
      dst[n * out_channel + k] = static_cast<IndexT>(best_index);
    }
  }
}

#define MORVIK_HOST_ARGMAX_INSTANCES(T)                                       \
  template void argmax_func<T, int32_t>(const TensorZent*, int, TensorZent*); \
  template void argmax_func<T, int64_t>(const TensorZent*, int, TensorZent*);
MORVIK_HOST_ARGMAX_INSTANCES(float)
MORVIK_HOST_ARGMAX_INSTANCES(int64_t)
MORVIK_HOST_ARGMAX_INSTANCES(int32_t)
MORVIK_HOST_ARGMAX_INSTANCES(int16_t)
MORVIK_HOST_ARGMAX_INSTANCES(uint8_t)
#undef MORVIK_HOST_ARGMAX_INSTANCES

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
