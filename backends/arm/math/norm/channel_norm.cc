/*
 * Normalises float data in two passes: PlaneMoments reduces each plane or group to a mean and
 * variance, then NormalizeChannel rewrites each channel plane with the mean, a factor and an
 * addend. The results pass from one loop to the next through the caller's statistics arrays, plus
 * a local vector in group_norm. The first parallel loop ends with OpenMP's implicit barrier, so
 * the second reads finished statistics. Iterations of a loop write disjoint elements and need no
 * locking.
 */
#include "backends/arm/math/norm/channel_norm.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

struct Moments {
  float mean;
  float var;
};

// Sum and sum of squares of n values in four independent lane
// accumulators each (16 per step, then 4, then one at a time), mean and
// population variance.
Moments PlaneMoments(const float* x, int64_t n) {
  // s holds running sums and q running sums of squares. Sixteen separate lanes keep consecutive
  // additions from waiting on each other, and each lane's chain of roundings is about n / 16 long
  // instead of n.
  float32x4_t s[4], q[4];
  for (int i = 0; i < 4; ++i) s[i] = q[i] = vdupq_n_f32(0.f);
  int64_t i = 0;
  // With n = 23 this loop takes 16 values, the next takes 4 and the scalar loop the last 3.
  for (; i + 16 <= n; i += 16) {
    for (int j = 0; j < 4; ++j) {
      const float32x4_t v = vld1q_f32(x + i + 4 * j);
      s[j] = vaddq_f32(s[j], v);
      q[j] = vfmaq_f32(q[j], v, v);
    }
  }
  for (; i + 4 <= n; i += 4) {
    const float32x4_t v = vld1q_f32(x + i);
    s[0] = vaddq_f32(s[0], v);
    q[0] = vfmaq_f32(q[0], v, v);
  }
  const float32x4_t vs = vaddq_f32(vaddq_f32(s[0], s[1]), vaddq_f32(s[2], s[3]));
  const float32x4_t vq = vaddq_f32(vaddq_f32(q[0], q[1]), vaddq_f32(q[2], q[3]));
  float sum = (vgetq_lane_f32(vs, 0) + vgetq_lane_f32(vs, 1)) +
              (vgetq_lane_f32(vs, 2) + vgetq_lane_f32(vs, 3));
  float sq = (vgetq_lane_f32(vq, 0) + vgetq_lane_f32(vq, 1)) +
             (vgetq_lane_f32(vq, 2) + vgetq_lane_f32(vq, 3));
  for (; i < n; ++i) {
    sum += x[i];
    sq = std::fma(x[i], x[i], sq);
  }
  // Must come before the division: with n = 0 the reciprocal is infinite and 0 * infinity would
  // make the mean NaN.
  if (n == 0) return {0.f, 0.f};
  const float count = static_cast<float>(n);
  const float r = 1.f / count;
  // For {1, 2, 3, 4}, sum is 10 and sq is 30, so the mean is 2.5 and the variance (30 - 4 * 6.25)
  // / 4 = 1.25.
  const float mean = sum * r;
  // Cancellation can take the one-pass variance below 0.
  return {mean, std::max((sq - count * mean * mean) * r, 0.f)};
}

// The switch is on a template argument, so it is settled at compile time and costs nothing per
// vector. ActScalar must stay the same function case by case, since NormalizeRun uses it for the
// last n % 4 values of the same plane.
template <NormActivation kAct>
inline float32x4_t ActVector(float32x4_t v, float alpha) {
  switch (kAct) {
    case NormActivation::kNone:
      return v;
    case NormActivation::kRelu:
      return vmaxq_f32(v, vdupq_n_f32(0.f));
    case NormActivation::kRelu6:
      return vminq_f32(vmaxq_f32(v, vdupq_n_f32(0.f)), vdupq_n_f32(alpha));
    case NormActivation::kLeakyRelu:
      // The comparison gives a mask per lane: positive lanes keep v, the others take v * alpha.
      // With alpha 0.1, -2 becomes -0.2 and 3 stays 3.
      return vbslq_f32(vcgtq_f32(v, vdupq_n_f32(0.f)), v, vmulq_f32(v, vdupq_n_f32(alpha)));
  }
  return v;
}

template <NormActivation kAct>
inline float ActScalar(float v, float alpha) {
  switch (kAct) {
    case NormActivation::kNone:
      return v;
    case NormActivation::kRelu:
      return std::max(v, 0.f);
    case NormActivation::kRelu6:
      return std::min(std::max(v, 0.f), alpha);
    case NormActivation::kLeakyRelu:
      return v > 0.f ? v : v * alpha;
  }
  return v;
}

// y = act((x - mean) * a + b) over n values.
template <NormActivation kAct>
void NormalizeRun(const float* x, float* y, int64_t n, float mean, float a, float b, float alpha) {
  const float32x4_t vm = vdupq_n_f32(mean);
  const float32x4_t va = vdupq_n_f32(a);
  const float32x4_t vb = vdupq_n_f32(b);
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    for (int j = 0; j < 16; j += 4) {
      // vfmaq_f32 adds the product to its first operand, giving b + (x - mean) * a with one
      // rounding. The scalar tail uses std::fma for the same reason, so a value's result does not
      // depend on which loop reaches it.
      const float32x4_t v = vfmaq_f32(vb, vsubq_f32(vld1q_f32(x + i + j), vm), va);
      vst1q_f32(y + i + j, ActVector<kAct>(v, alpha));
    }
  }
  for (; i + 4 <= n; i += 4) {
    const float32x4_t v = vfmaq_f32(vb, vsubq_f32(vld1q_f32(x + i), vm), va);
    vst1q_f32(y + i, ActVector<kAct>(v, alpha));
  }
  for (; i < n; ++i) y[i] = ActScalar<kAct>(std::fma(x[i] - mean, a, b), alpha);
}

// Turns the runtime activation into a template argument once per plane, which keeps the choice out
// of the inner loops. A new enumerator needs a case here and in both activation functions; without
// one here, y is left unwritten.
void NormalizeChannel(NormActivation act, const float* x, float* y, int64_t n, float mean, float a,
                      float b, float alpha) {
  switch (act) {
    case NormActivation::kNone:
      return NormalizeRun<NormActivation::kNone>(x, y, n, mean, a, b, alpha);
    case NormActivation::kRelu:
      return NormalizeRun<NormActivation::kRelu>(x, y, n, mean, a, b, alpha);
    case NormActivation::kRelu6:
      return NormalizeRun<NormActivation::kRelu6>(x, y, n, mean, a, b, alpha);
    case NormActivation::kLeakyRelu:
      return NormalizeRun<NormActivation::kLeakyRelu>(x, y, n, mean, a, b, alpha);
  }
}

}  // namespace

void instance_norm(const float* x, float* y, int64_t num, int64_t channels, int64_t spatial,
                   const float* scale, const float* bias, float epsilon, float* mean,
                   float* inv_std, NormActivation act, float alpha) {
  const int64_t planes = num * channels;
#pragma omp parallel for schedule(static)
  for (int64_t p = 0; p < planes; ++p) {
    const Moments m = PlaneMoments(x + p * spatial, spatial);
    mean[p] = m.mean;
    // A constant plane has variance 0, so a positive epsilon is what keeps this finite: 1e-4 gives
    // a factor of about 100.
    inv_std[p] = 1.f / std::sqrt(m.var + epsilon);
  }
#pragma omp parallel for schedule(static)
  for (int64_t p = 0; p < planes; ++p) {
    // Planes run through all channels of one image before the next: with 3 channels, plane 4 is
    // channel 1 of image 1.
    const int64_t c = p % channels;
    const float a = scale != nullptr ? inv_std[p] * scale[c] : inv_std[p];
    const float b = bias != nullptr ? bias[c] : 0.f;
    NormalizeChannel(act, x + p * spatial, y + p * spatial, spatial, mean[p], a, b, alpha);
  }
}

void group_norm(const float* x, float* y, int64_t num, int64_t channels, int64_t spatial,
                int64_t groups, const float* scale, const float* bias, float epsilon, float* mean,
                float* var) {
  const int64_t total = num * groups;
  const int64_t gc = channels / groups;
  const int64_t group_size = gc * spatial;
  // The caller receives the variance, not its inverse root, so the factors for the second loop are
  // kept here, one per group of each image.
  std::vector<float> inv(static_cast<size_t>(total));
#pragma omp parallel for schedule(static)
  for (int64_t g = 0; g < total; ++g) {
    const Moments m = PlaneMoments(x + g * group_size, group_size);
    mean[g] = m.mean;
    var[g] = m.var;
    inv[g] = 1.f / std::sqrt(m.var + epsilon);
  }
#pragma omp parallel for schedule(static)
  for (int64_t g = 0; g < total; ++g) {
    for (int64_t j = 0; j < gc; ++j) {
      // g counts groups across the batch, while scale and bias are indexed by channel within an
      // image. With 6 channels, 3 groups and spatial 4, g = 4 and j = 1 give c = 1 + 2 * 1 = 3 and
      // off = 4 * 8 + 4 = 36.
      const int64_t c = j + gc * (g % groups);
      const float a = scale != nullptr ? inv[g] * scale[c] : inv[g];
      const float b = bias != nullptr ? bias[c] : 0.f;
      const int64_t off = g * group_size + j * spatial;
      NormalizeChannel(NormActivation::kNone, x + off, y + off, spatial, mean[g], a, b, 0.f);
    }
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
