#include "backends/arm/math/norm/layer_norm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

float Fold(float32x4_t v) {
  return (vgetq_lane_f32(v, 0) + vgetq_lane_f32(v, 1)) +
         (vgetq_lane_f32(v, 2) + vgetq_lane_f32(v, 3));
}

// out[j] = ((x[j] - mean) * inv) * scale[j] + bias[j], the multiply-add
// fused; the forms without scale or bias drop their loads.
template <bool kScale, bool kBias>
void NormalizeRow(const float* x, const float* scale, const float* bias, float* out, int cols,
                  float mean, float inv) {
  const float32x4_t vmean = vdupq_n_f32(mean);
  const float32x4_t vinv = vdupq_n_f32(inv);
  int j = 0;
  for (; j + 16 <= cols; j += 16) {
    float32x4_t t[4];
    for (int q = 0; q < 4; ++q) t[q] = vmulq_f32(vsubq_f32(vld1q_f32(x + j + 4 * q), vmean), vinv);
    for (int q = 0; q < 4; ++q) {
      const float32x4_t s = kScale ? vld1q_f32(scale + j + 4 * q) : vdupq_n_f32(1.f);
      const float32x4_t b = kBias ? vld1q_f32(bias + j + 4 * q) : vdupq_n_f32(0.f);
      vst1q_f32(out + j + 4 * q, kScale ? vfmaq_f32(b, t[q], s) : vaddq_f32(t[q], b));
    }
  }
  for (; j < cols; ++j) {
    const float t = (x[j] - mean) * inv;
    out[j] = std::fma(t, kScale ? scale[j] : 1.f, kBias ? bias[j] : 0.f);
  }
}

void Normalize(const float* x, const float* scale, const float* bias, float* out, int cols,
               float mean, float inv) {
  if (scale != nullptr && bias != nullptr) {
    NormalizeRow<true, true>(x, scale, bias, out, cols, mean, inv);
  } else if (scale != nullptr) {
    NormalizeRow<true, false>(x, scale, bias, out, cols, mean, inv);
  } else if (bias != nullptr) {
    NormalizeRow<false, true>(x, scale, bias, out, cols, mean, inv);
  } else {
    NormalizeRow<false, false>(x, scale, bias, out, cols, mean, inv);
  }
}

void NormRow(const float* x, const float* scale, const float* bias, float* out, float* mean_out,
             float* var_out, int cols, float epsilon) {
  // 16 values per step into one sum and one sum of squares; inside a step
  // the four vectors are combined pairwise so that each accumulator takes
  // one addition per step.
  float32x4_t vsum = vdupq_n_f32(0.f);
  float32x4_t vsq = vdupq_n_f32(0.f);
  int j = 0;
  for (; j + 16 <= cols; j += 16) {
    const float32x4_t a = vld1q_f32(x + j);
    const float32x4_t b = vld1q_f32(x + j + 4);
    const float32x4_t c = vld1q_f32(x + j + 8);
    const float32x4_t d = vld1q_f32(x + j + 12);
    vsum = vaddq_f32(vsum, vaddq_f32(vaddq_f32(a, b), vaddq_f32(c, d)));
    const float32x4_t ab = vfmaq_f32(vmulq_f32(a, a), b, b);
    const float32x4_t cd = vfmaq_f32(vmulq_f32(c, c), d, d);
    vsq = vaddq_f32(vsq, vaddq_f32(ab, cd));
  }
  float sum = Fold(vsum);
  float sq = Fold(vsq);
  for (; j < cols; ++j) {
    sum += x[j];
    sq = std::fma(x[j], x[j], sq);
  }
  if (cols == 0) {
    *mean_out = 0.f;
    *var_out = 0.f;
    return;
  }
  const float mean = sum / static_cast<float>(cols);
  // Cancellation can take the one-pass variance below 0.
  const float var = std::max(std::fma(-mean, mean, sq / static_cast<float>(cols)), 0.f);
  *mean_out = mean;
  *var_out = var;
  const float inv = 1.f / std::sqrt(epsilon + var);
  Normalize(x, scale, bias, out, cols, mean, inv);
}

}  // namespace

void matrix_norm_row(const float* x, const float* scale, const float* bias, float* out, float* mean,
                     float* var, int rows, int cols, float epsilon) {
#pragma omp parallel for schedule(static)
  for (int r = 0; r < rows; ++r) {
    const int64_t off = static_cast<int64_t>(r) * cols;
    NormRow(x + off, scale, bias, out + off, mean + r, var + r, cols, epsilon);
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
