/*
 * Converts boxes between corner form {x1, y1, x2, y2} and centre and size deltas relative to prior
 * boxes. Encoding pairs every target with every prior; one decoder matches priors to columns, the
 * other to rows. Variances divide the deltas when encoding and multiply them when decoding, and
 * come from a shared list, a per-prior tensor, or count as 1. Unnormalized boxes have inclusive
 * corners, so 1 is added to each width and height and taken off the far corner after decoding.
 */
#include "backends/arm/math/detection/box_coder.h"

#include <cmath>
#include <cstdint>

#include "backends/arm/math/common/vector_math.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// The four variances of prior p.
inline void VarianceOf(int kind, const float* variance, int64_t p, int64_t stride, float v[4]) {
  // A list gives the same four values to each prior, so p and stride matter just for the tensor,
  // where prior p starts at p * stride. Any other kind gives ones, and variance is then not read
  // and may be null.
  if (kind == kBoxVarianceList) {
    for (int k = 0; k < 4; ++k) v[k] = variance[k];
  } else if (kind == kBoxVarianceTensor) {
    for (int k = 0; k < 4; ++k) v[k] = variance[p * stride + k];
  } else {
    for (int k = 0; k < 4; ++k) v[k] = 1.0f;
  }
}

// {a.lo, b.lo} and {a.hi, b.hi}: one 64-bit zip each.
inline float32x4_t LowHalves(float32x4_t a, float32x4_t b) {
  // With a = {1, 2, 3, 4} and b = {5, 6, 7, 8} this gives {1, 2, 5, 6}, and HighHalves gives {3,
  // 4, 7, 8}. The casts to f64 only relabel the bits, so that a pair of floats moves as one lane.
  return vreinterpretq_f32_f64(vzip1q_f64(vreinterpretq_f64_f32(a), vreinterpretq_f64_f32(b)));
}
inline float32x4_t HighHalves(float32x4_t a, float32x4_t b) {
  return vreinterpretq_f32_f64(vzip2q_f64(vreinterpretq_f64_f32(a), vreinterpretq_f64_f32(b)));
}

// One box: deltas t against prior p with variances v.
inline void DecodeOne(const float* t, const float* p, const float v[4], float off, float* o) {
  // Zero deltas give the prior back. For p = {0, 0, 10, 20} and off 1, pw is 11, cx and hw are
  // both 5.5, so x1 is 0 and x2 is 11 - 1 = 10.
  const float pw = p[2] - p[0] + off, ph = p[3] - p[1] + off;
  const float cx = p[0] + pw * (0.5f + v[0] * t[0]);
  const float cy = p[1] + ph * (0.5f + v[1] * t[1]);
  const float hw = 0.5f * pw * expf(v[2] * t[2]);
  const float hh = 0.5f * ph * expf(v[3] * t[3]);
  o[0] = cx - hw, o[1] = cy - hh, o[2] = cx + hw - off, o[3] = cy + hh - off;
}

}  // namespace

void encode_center_size(int row, const float* target, const float* prior, const float* variance,
                        int variance_kind, bool normalized, int col, float* output) {
  const float off = normalized ? 0.0f : 1.0f;
  // Widened before the multiply, so a large row * col does not overflow int.
  const int64_t total = static_cast<int64_t>(row) * col;
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < total; ++i) {
    // One flat index covers all pairs, so threads share the work evenly even with few targets:
    // with col 3, i = 7 is target 2 against prior 1. When col is 0 the loop body does not run, so
    // the division by col is not reached.
    const int64_t t = i / col, j = i % col;
    const float* tb = target + t * 4;
    const float* pb = prior + j * 4;
    const float pw = pb[2] - pb[0] + off, ph = pb[3] - pb[1] + off;
    const float tw = tb[2] - tb[0] + off, th = tb[3] - tb[1] + off;
    float* o = output + i * 4;
    // Distance between the centres in units of the prior's size, which must not be zero. With off
    // 0, target {0, 0, 10, 10} and prior {0, 0, 20, 20} give 0.5 * (10 - 20) / 20 = -0.25 here and
    // log(0.5) for the size.
    o[0] = (0.5f * (tb[0] + tb[2] - pw) - pb[0]) / pw;
    o[1] = (0.5f * (tb[1] + tb[3] - ph) - pb[1]) / ph;
    // fabs keeps the logarithm defined when a box has its corners swapped and the ratio is
    // negative; a target of zero width still gives minus infinity.
    o[2] = logf(std::fabs(tw / pw));
    o[3] = logf(std::fabs(th / ph));
    if (variance_kind == kBoxVarianceList || variance_kind == kBoxVarianceTensor) {
      float v[4];
      VarianceOf(variance_kind, variance, j, 4, v);
      for (int k = 0; k < 4; ++k) o[k] /= v[k];
    }
  }
}

// Box c of each row is decoded against prior c. Boxes go in groups of four with NEON, and the col
// % 4 left over go through DecodeOne.
void decode_center_size(int row, const float* target, const float* prior, const float* variance,
                        int variance_kind, int col, bool normalized, float* output) {
  const float off = normalized ? 0.0f : 1.0f;
  const int groups = col / 4;
  const float32x4_t half = vdupq_n_f32(0.5f), voff = vdupq_n_f32(off);
  const float32x4_t one = vdupq_n_f32(1.0f);
  float32x4_t list_lo = one, list_hi = one;
  if (variance_kind == kBoxVarianceList) {
    // Repeated in pairs to match the lanes below, where one vector holds x, y of two boxes and the
    // other holds w, h of the same two.
    const float pairs[8] = {variance[0], variance[1], variance[0], variance[1],
                            variance[2], variance[3], variance[2], variance[3]};
    list_lo = vld1q_f32(pairs), list_hi = vld1q_f32(pairs + 4);
  }
  for (int r = 0; r < row; ++r) {
    const float* trow = target + static_cast<int64_t>(r) * col * 4;
    float* orow = output + static_cast<int64_t>(r) * col * 4;
#pragma omp parallel for schedule(static)
    // Threads split the boxes within a row, while rows run one after another. Each group writes
    // its own 16 floats, so no locking is needed.
    for (int g = 0; g < groups; ++g) {
      // Two boxes per step: their (x, y) halves in one vector, their
      // (w, h) or (x2, y2) halves in another.
      for (int q = 0; q < 2; ++q) {
        const int64_t b = g * 4 + q * 2;
        const float32x4_t t0 = vld1q_f32(trow + b * 4), t1 = vld1q_f32(trow + b * 4 + 4);
        const float32x4_t p0 = vld1q_f32(prior + b * 4), p1 = vld1q_f32(prior + b * 4 + 4);
        float32x4_t v_lo = one, v_hi = one;
        if (variance_kind == kBoxVarianceTensor) {
          const float32x4_t v0 = vld1q_f32(variance + b * 4), v1 = vld1q_f32(variance + b * 4 + 4);
          v_lo = LowHalves(v0, v1), v_hi = HighHalves(v0, v1);
        } else if (variance_kind == kBoxVarianceList) {
          v_lo = list_lo, v_hi = list_hi;
        }
        const float32x4_t p_lo = LowHalves(p0, p1), p_hi = HighHalves(p0, p1);
        const float32x4_t t_lo = LowHalves(t0, t1), t_hi = HighHalves(t0, t1);
        const float32x4_t wh = vaddq_f32(vsubq_f32(p_hi, p_lo), voff);
        // The same centre as in DecodeOne, with the product spread over the sum. The rounding and
        // the exponential differ from the scalar path, so a box may change in its last bits when
        // col moves it between a group and the tail.
        const float32x4_t c =
            vaddq_f32(vaddq_f32(p_lo, vmulq_f32(half, wh)), vmulq_f32(wh, vmulq_f32(v_lo, t_lo)));
        const float32x4_t h = vmulq_f32(vmulq_f32(half, wh), exp_f32x4(vmulq_f32(v_hi, t_hi)));
        const float32x4_t lo = vsubq_f32(c, h);
        // off comes off the far corner only, as in DecodeOne.
        const float32x4_t hi = vaddq_f32(vsubq_f32(c, voff), h);
        // lo holds x1, y1 of both boxes and hi their x2, y2, so the same zips that split the
        // inputs put each box back together.
        vst1q_f32(orow + b * 4, LowHalves(lo, hi));
        vst1q_f32(orow + b * 4 + 4, HighHalves(lo, hi));
      }
    }
    // With col 10 there are 2 groups, first is 8 and the tail is boxes 8 and 9.
    const int first = groups * 4, tail = col - first;
#pragma omp parallel for schedule(static)
    for (int k = 0; k < tail; ++k) {
      const int c = first + k;
      float v[4];
      VarianceOf(variance_kind, variance, c, 4, v);
      DecodeOne(trow + c * 4, prior + c * 4, v, off, orow + c * 4);
    }
  }
}

// Here each row has one prior, shared by its col boxes: with col 3, box 4 uses prior 1. len is the
// distance in floats between boxes in the target, prior, variance tensor and output alike. The
// first four floats of a box are used, so with a larger len the rest of each output slot is left
// as it was.
void decode_center_size_axis1(int variance_kind, int row, int col, int len, const float* target,
                              const float* prior, const float* variance_tensor, bool normalized,
                              std::vector<float> variance_attr, float* output) {
  const float off = normalized ? 0.0f : 1.0f;
  const int64_t total = static_cast<int64_t>(row) * col;
  // Points into the by-value vector, which lives until the function returns and must hold at least
  // four values for the list kind.
  const float* variance =
      variance_kind == kBoxVarianceList ? variance_attr.data() : variance_tensor;
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < total; ++i) {
    const int64_t p = i / col;
    float v[4];
    VarianceOf(variance_kind, variance, p, len, v);
    DecodeOne(target + i * len, prior + p * len, v, off, output + i * len);
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
