// The column matrix of a sequence convolution: for window positions
// p = 0, stride, 2 * stride, ... up to up_pad + down_pad + count - length,
// one column row of length * width floats, element j being source row
// p + stride * j - up_pad of `rows` (count rows of width floats) or zeros
// outside them. A negative last position writes nothing. With stride 1 and
// up_pad + down_pad = length - 1 a sequence of count rows yields count
// column rows.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void sequence_im2col(const float* rows, int64_t up_pad, int64_t down_pad, int64_t count,
                     int64_t width, int64_t length, float* col, int64_t stride);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
