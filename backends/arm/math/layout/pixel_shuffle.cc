/*
 * Rearranges groups of r * r input channels into one larger output plane each. The fixed factors
 * build each output row by interleaving R input rows, while the general routine scatters one input
 * channel at a time with a stride of r. In both, a parallel iteration reads its own channel group
 * and writes its own plane, so threads need no coordination.
 */
#include "backends/arm/math/layout/pixel_shuffle.h"

#include <cstdint>

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

// dst[x * R + j] = rows[j][x] for x < w: 4 columns of the R rows per
// interleaving store, then the rest one group of R at a time.
template <int R>
void InterleaveRow(const float* const* rows, float* dst, int w) {
  // With R = 2 and w = 6, one store writes the 8 floats for x = 0 to 3, and the scalar loop writes
  // the remaining 4. The last branch assumes R is 4, so another factor would need its own branch.
  int x = 0;
  for (; x + 4 <= w; x += 4) {
    if constexpr (R == 2) {
      float32x4x2_t v;
      v.val[0] = vld1q_f32(rows[0] + x);
      v.val[1] = vld1q_f32(rows[1] + x);
      vst2q_f32(dst + x * 2, v);
    } else if constexpr (R == 3) {
      float32x4x3_t v;
      for (int j = 0; j < 3; ++j) v.val[j] = vld1q_f32(rows[j] + x);
      vst3q_f32(dst + x * 3, v);
    } else {
      float32x4x4_t v;
      for (int j = 0; j < 4; ++j) v.val[j] = vld1q_f32(rows[j] + x);
      vst4q_f32(dst + x * 4, v);
    }
  }
  for (; x < w; ++x) {
    for (int j = 0; j < R; ++j) dst[x * R + j] = rows[j][x];
  }
}

// Output row y * R + i draws on channels i * R to i * R + R - 1 of the group, all at input row y.
// For R = 2, y = 3, i = 1 that is output row 7, interleaved from channels 2 and 3.
template <int R>
void ShuffleFixed(const float* in, float* out, int n, int h, int w, int c_out, int h_out,
                  int w_out) {
  const int64_t plane_in = static_cast<int64_t>(h) * w;
  const int64_t plane_out = static_cast<int64_t>(h_out) * w_out;
  const int planes = n * c_out;
#pragma omp parallel for schedule(static)
  for (int g = 0; g < planes; ++g) {
    const float* src = in + g * (R * R * plane_in);
    float* dst = out + g * plane_out;
    for (int y = 0; y < h; ++y) {
      for (int i = 0; i < R; ++i) {
        const float* rows[R];
        for (int j = 0; j < R; ++j) rows[j] = src + (i * R + j) * plane_in + y * int64_t{w};
        InterleaveRow<R>(rows, dst + (int64_t{y} * R + i) * w_out, w);
      }
    }
  }
}

}  // namespace

void pixel_shuffle_scale2_fp32(const float* in, float* out, int n, int h, int w, int c_out,
                               int h_out, int w_out) {
  ShuffleFixed<2>(in, out, n, h, w, c_out, h_out, w_out);
}

void pixel_shuffle_scale3_fp32(const float* in, float* out, int n, int h, int w, int c_out,
                               int h_out, int w_out) {
  ShuffleFixed<3>(in, out, n, h, w, c_out, h_out, w_out);
}

void pixel_shuffle_scale4_fp32(const float* in, float* out, int n, int h, int w, int c_out,
                               int h_out, int w_out) {
  ShuffleFixed<4>(in, out, n, h, w, c_out, h_out, w_out);
}

// The loops run in the input's memory order (i, j, y, x), which is why src can simply advance by
// one; reordering them would require computing the source index. For r = 5, channel 7 of a group
// has i = 1, j = 2, so its first value lands at output row 1, column 2.
void pixel_shuffle_fp32(const float* in, float* out, int n, int h, int w, int c_out, int h_out,
                        int w_out, int r) {
  const int64_t plane_in = static_cast<int64_t>(h) * w;
  const int64_t plane_out = static_cast<int64_t>(h_out) * w_out;
  const int planes = n * c_out;
#pragma omp parallel for schedule(static)
  for (int g = 0; g < planes; ++g) {
    const float* src = in + g * (int64_t{r} * r * plane_in);
    float* dst = out + g * plane_out;
    for (int i = 0; i < r; ++i) {
      for (int j = 0; j < r; ++j) {
        for (int y = 0; y < h; ++y) {
          float* row = dst + (int64_t{y} * r + i) * w_out + j;
          for (int x = 0; x < w; ++x) row[int64_t{x} * r] = *src++;
        }
      }
    }
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
