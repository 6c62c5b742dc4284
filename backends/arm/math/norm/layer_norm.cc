#include "backends/arm/math/norm/layer_norm.h"

#include <omp.h>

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

struct Sums {
  float sum;
  float sq;
};

struct RowStats {
  float mean;
  float var;
  float inv;
};

// One 16-value step of a row's sums: the four vectors combined pairwise, so
// that each accumulator takes one addition per step.
inline void SumStep(const float* x, int j, float32x4_t* vsum, float32x4_t* vsq) {
  const float32x4_t a = vld1q_f32(x + j);
  const float32x4_t b = vld1q_f32(x + j + 4);
  const float32x4_t c = vld1q_f32(x + j + 8);
  const float32x4_t d = vld1q_f32(x + j + 12);
  *vsum = vaddq_f32(*vsum, vaddq_f32(vaddq_f32(a, b), vaddq_f32(c, d)));
  const float32x4_t ab = vfmaq_f32(vmulq_f32(a, a), b, b);
  const float32x4_t cd = vfmaq_f32(vmulq_f32(c, c), d, d);
  *vsq = vaddq_f32(*vsq, vaddq_f32(ab, cd));
}

// The accumulators folded, then the values past the last whole step.
Sums FinishSums(const float* x, int j, int cols, float32x4_t vsum, float32x4_t vsq) {
  Sums s{Fold(vsum), Fold(vsq)};
  for (; j < cols; ++j) {
    s.sum += x[j];
    s.sq = std::fma(x[j], x[j], s.sq);
  }
  return s;
}

Sums SumRow(const float* x, int cols) {
  float32x4_t vsum = vdupq_n_f32(0.f);
  float32x4_t vsq = vdupq_n_f32(0.f);
  int j = 0;
  for (; j + 16 <= cols; j += 16) SumStep(x, j, &vsum, &vsq);
  return FinishSums(x, j, cols, vsum, vsq);
}

RowStats Stats(Sums s, int cols, float epsilon) {
  if (cols == 0) return {0.f, 0.f, 0.f};
  const float mean = s.sum / static_cast<float>(cols);
  // Cancellation can take the one-pass variance below 0.
  const float var = std::max(std::fma(-mean, mean, s.sq / static_cast<float>(cols)), 0.f);
  return {mean, var, 1.f / std::sqrt(epsilon + var)};
}

// out[j] = ((x[j] - mean) * inv) * scale[j] + bias[j], the multiply-add
// fused; the forms without scale or bias drop their loads.
template <bool kScale, bool kBias>
inline void NormalizeStep(const float* x, const float* scale, const float* bias, float* out, int j,
                          float32x4_t vmean, float32x4_t vinv) {
  float32x4_t t[4];
  for (int q = 0; q < 4; ++q) t[q] = vmulq_f32(vsubq_f32(vld1q_f32(x + j + 4 * q), vmean), vinv);
  for (int q = 0; q < 4; ++q) {
    const float32x4_t s = kScale ? vld1q_f32(scale + j + 4 * q) : vdupq_n_f32(1.f);
    const float32x4_t b = kBias ? vld1q_f32(bias + j + 4 * q) : vdupq_n_f32(0.f);
    vst1q_f32(out + j + 4 * q, kScale ? vfmaq_f32(b, t[q], s) : vaddq_f32(t[q], b));
  }
}

template <bool kScale, bool kBias>
void NormalizeTail(const float* x, const float* scale, const float* bias, float* out, int j,
                   int cols, RowStats st) {
  for (; j < cols; ++j) {
    const float t = (x[j] - st.mean) * st.inv;
    out[j] = std::fma(t, kScale ? scale[j] : 1.f, kBias ? bias[j] : 0.f);
  }
}

// Normalises row x into out and returns the sums of the row `next`, both in
// one loop: the sums' additions and the normalisation's multiplies use
// different units, and the next row's statistics are ready when its own
// normalisation starts. Each row's arithmetic is that of SumRow and of the
// normalisation alone.
template <bool kScale, bool kBias>
Sums NormalizeRowSumNext(const float* x, const float* scale, const float* bias, float* out,
                         int cols, RowStats st, const float* next) {
  const float32x4_t vmean = vdupq_n_f32(st.mean);
  const float32x4_t vinv = vdupq_n_f32(st.inv);
  float32x4_t vsum = vdupq_n_f32(0.f);
  float32x4_t vsq = vdupq_n_f32(0.f);
  int j = 0;
  for (; j + 16 <= cols; j += 16) {
    SumStep(next, j, &vsum, &vsq);
    NormalizeStep<kScale, kBias>(x, scale, bias, out, j, vmean, vinv);
  }
  NormalizeTail<kScale, kBias>(x, scale, bias, out, j, cols, st);
  return FinishSums(next, j, cols, vsum, vsq);
}

template <bool kScale, bool kBias>
void NormalizeRow(const float* x, const float* scale, const float* bias, float* out, int cols,
                  RowStats st) {
  const float32x4_t vmean = vdupq_n_f32(st.mean);
  const float32x4_t vinv = vdupq_n_f32(st.inv);
  int j = 0;
  for (; j + 16 <= cols; j += 16) {
    NormalizeStep<kScale, kBias>(x, scale, bias, out, j, vmean, vinv);
  }
  NormalizeTail<kScale, kBias>(x, scale, bias, out, j, cols, st);
}

// Rows [begin, end): each row normalised in the loop that sums the next.
template <bool kScale, bool kBias>
void NormRows(const float* x, const float* scale, const float* bias, float* out, float* mean,
              float* var, int begin, int end, int cols, float epsilon) {
  if (begin >= end) return;
  Sums sums = SumRow(x + static_cast<int64_t>(begin) * cols, cols);
  for (int r = begin; r < end; ++r) {
    const int64_t off = static_cast<int64_t>(r) * cols;
    const RowStats st = Stats(sums, cols, epsilon);
    mean[r] = st.mean;
    var[r] = st.var;
    if (r + 1 < end) {
      sums = NormalizeRowSumNext<kScale, kBias>(x + off, scale, bias, out + off, cols, st,
                                                x + off + cols);
    } else {
      NormalizeRow<kScale, kBias>(x + off, scale, bias, out + off, cols, st);
    }
  }
}

}  // namespace

void matrix_norm_row(const float* x, const float* scale, const float* bias, float* out, float* mean,
                     float* var, int rows, int cols, float epsilon) {
  const bool has_scale = scale != nullptr;
  const bool has_bias = bias != nullptr;
#pragma omp parallel
  {
    // Each thread a contiguous run of rows.
    const int threads = omp_get_num_threads();
    const int t = omp_get_thread_num();
    const int begin = static_cast<int>(int64_t{rows} * t / threads);
    const int end = static_cast<int>(int64_t{rows} * (t + 1) / threads);
    if (has_scale && has_bias) {
      NormRows<true, true>(x, scale, bias, out, mean, var, begin, end, cols, epsilon);
    } else if (has_scale) {
      NormRows<true, false>(x, scale, bias, out, mean, var, begin, end, cols, epsilon);
    } else if (has_bias) {
      NormRows<false, true>(x, scale, bias, out, mean, var, begin, end, cols, epsilon);
    } else {
      NormRows<false, false>(x, scale, bias, out, mean, var, begin, end, cols, epsilon);
    }
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
