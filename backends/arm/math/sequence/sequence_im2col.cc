/*
 * Lays out sliding windows of rows one after another, writing zero rows for padding.
 */
#include "backends/arm/math/sequence/sequence_im2col.h"

#include <cstring>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void sequence_im2col(const float* rows, int64_t up_pad, int64_t down_pad, int64_t count,
                     int64_t width, int64_t length, float* col, int64_t stride) {
  // With count 5, length 3 and pads of 1, last is 4. At stride 1 that gives five windows, the
  // first using rows -1 (zeros), 0 and 1.
  const int64_t last = up_pad + down_pad + count - length;
  if (last < 0) return;
  const size_t row_bytes = static_cast<size_t>(width) * sizeof(float);
  // Needs a positive stride to end.
  for (int64_t p = 0; p <= last; p += stride) {
    for (int64_t j = 0; j < length; ++j) {
      const int64_t g = p + stride * j - up_pad;
      if (g >= 0 && g < count) {
        std::memcpy(col, rows + g * width, row_bytes);
      } else {
        std::memset(col, 0, row_bytes);
      }
      col += width;
    }
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
