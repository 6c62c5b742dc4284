// NCHW <-> NHWC conversion of 4-D tensors of 32-bit floats or bytes. A batch
// of n images of ch channels over `size` positions: NCHW holds (n, c, s) at
// (n * ch + c) * size + s, NHWC at (n * size + s) * ch + c. Elements are
// moved unchanged. Each image runs one parallel loop over whole blocks of 4
// (8 for bytes) positions (first direction) or channels (second), moving
// square tiles through registers; the calling thread then moves the
// remainder.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

template <typename T>
void nchw2nhwc(int n, int ch, int size, const T* in, T* out);
template <typename T>
void nhwc2nchw(int n, int ch, int size, const T* in, T* out);

extern template void nchw2nhwc<float>(int, int, int, const float*, float*);
extern template void nchw2nhwc<int8_t>(int, int, int, const int8_t*, int8_t*);
extern template void nhwc2nchw<float>(int, int, int, const float*, float*);
extern template void nhwc2nchw<int8_t>(int, int, int, const int8_t*, int8_t*);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
