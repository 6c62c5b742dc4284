/*
 * Multiplies each row in place by the same per-column factors, four columns per vector and the
 * last cols % 4 singly; the 64-bit row offset keeps large matrices from overflowing int.
 */
#include "backends/arm/math/int8/scale_columns.h"

#include <cstdint>

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void scale_columns(float* data, const float* scale, int rows, int cols) {
  for (int r = 0; r < rows; ++r) {
    float* row = data + static_cast<int64_t>(r) * cols;
    int c = 0;
    for (; c + 4 <= cols; c += 4) {
      vst1q_f32(row + c, vmulq_f32(vld1q_f32(row + c), vld1q_f32(scale + c)));
    }
    for (; c < cols; ++c) row[c] *= scale[c];
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
