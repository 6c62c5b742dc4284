/*
 * Applies activation functions element by element to float arrays, using NEON vectors where an op
 * is defined for them. An op struct holds the parameters and states the same function twice:
 * Vector for four floats and Scalar for one. The act_ functions pick an op and hand it to a
 * driver; RunChunks and RunBlocks16 share the work among OpenMP threads and finish the remainder
 * on the calling thread, while ForEach is a plain scalar loop. The two forms of an op may round
 * differently, so the last bits of a result can depend on an element's position and on the thread
 * count.
 */
#include "backends/arm/math/activation/activation_fp32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/arm/math/common/vector_loop.h"
#include "backends/arm/math/common/vector_math.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// Keeps e^x finite in float: at 70 it is about 2.5e30, while from about 89 it overflows and the
// tanh quotient would become NaN. In float, tanh has already rounded to 1 well before this bound.
constexpr float kTanhClamp = 70.00008f;

// Splits size elements into `threads` chunks of size / threads, runs them in
// a parallel loop and the remaining size mod threads on the calling thread.
template <int kWidth, bool kThen4 = false, typename Op>
void RunChunks(const float* din, float* dout, int size, int threads, const Op& op) {
  // A thread count of zero or less gives no chunks, which avoids a division by zero and leaves the
  // whole array to the scalar loop at the end.
  const int chunks = threads > 0 ? threads : 0;
  const int per = chunks > 0 ? size / chunks : 0;
#pragma omp parallel for schedule(static)
  for (int t = 0; t < chunks; ++t) {
    const int64_t start = static_cast<int64_t>(t) * per;
    // The chunks do not overlap, so the threads never write the same element. With size 103 and 4
    // threads, per is 25 and the chunks start at 0, 25, 50 and 75.
    apply_f32<kWidth, kThen4>(din + start, dout + start, per, op);
  }
  // Picks up where the chunks end, at index 100 in that example. With fewer elements than threads,
  // per is 0 and this loop does everything.
  for (int64_t i = static_cast<int64_t>(per) * chunks; i < size; ++i) dout[i] = op.Scalar(din[i]);
}

struct ReluOp {
  float32x4_t Vector(float32x4_t x) const { return vmaxq_f32(x, vdupq_n_f32(0.0f)); }
  // With x as the first argument std::max returns NaN for NaN, as vmaxq_f32 does; swapped
  // arguments would return 0.
  float Scalar(float x) const { return std::max(x, 0.0f); }
};

struct LeakyReluOp {
  float alpha;
  float32x4_t Vector(float32x4_t x) const {
    return vbslq_f32(vcgeq_f32(x, vdupq_n_f32(0.0f)), x, vmulq_n_f32(x, alpha));
  }
  // Zero takes the alpha branch here and the other one in the vector code; for a finite alpha both
  // give zero.
  float Scalar(float x) const { return x > 0.0f ? x : alpha * x; }
};

struct ClipOp {
  float lo, hi;
  float32x4_t Vector(float32x4_t x) const {
    // The upper bound is applied last, so if lo exceeds hi the result is hi, in Scalar as well.
    return vminq_f32(vmaxq_f32(x, vdupq_n_f32(lo)), vdupq_n_f32(hi));
  }
  float Scalar(float x) const { return std::min(std::max(x, lo), hi); }
};

struct SigmoidOp {
  float32x4_t Vector(float32x4_t x) const {
    return recip_f32x4<2>(vaddq_f32(vdupq_n_f32(1.0f), exp_f32x4(vnegq_f32(x))));
  }
  // For very negative x, expf overflows to infinity and the quotient becomes 0, the correct limit,
  // so no clamp is needed.
  float Scalar(float x) const { return 1.0f / (expf(-x) + 1.0f); }
};

inline float32x4_t ClampTanhArgument(float32x4_t x) {
  return vmaxq_f32(vminq_f32(x, vdupq_n_f32(kTanhClamp)), vdupq_n_f32(-kTanhClamp));
}

// (e^x - e^-x) / (e^x + e^-x) on an argument within +-70.00008.
inline float32x4_t TanhOfClamped(float32x4_t x) {
  // The caller must clamp x first, since two finite exponentials are what keeps the quotient
  // defined.
  const float32x4_t a = exp_f32x4(x);
  const float32x4_t b = exp_f32x4(vnegq_f32(x));
  return vmulq_f32(vsubq_f32(a, b), recip_f32x4<1>(vaddq_f32(a, b)));
}

struct TanhOp {
  float32x4_t Vector(float32x4_t x) const { return TanhOfClamped(ClampTanhArgument(x)); }
  float Scalar(float x) const { return tanh_by_exp(x); }
};

struct SwishOp {
  float beta;
  float32x4_t Vector(float32x4_t x) const {
    const float32x4_t d = vaddq_f32(vdupq_n_f32(1.0f), exp_f32x4(vmulq_n_f32(x, -beta)));
    return vmulq_f32(x, recip_f32x4<1>(d));
  }
  float Scalar(float x) const {
    // The sum and the division are done in double and rounded to float once at the end.
    return static_cast<float>(x / (static_cast<double>(expf(-x * beta)) + 1.0));
  }
};

struct LogOp {
  float32x4_t Vector(float32x4_t x) const { return log_f32x4(x); }
  float Scalar(float x) const { return logf(x); }
};

struct ExpOp {
  float32x4_t Vector(float32x4_t x) const { return exp_f32x4(x); }
  float Scalar(float x) const { return expf(x); }
};

// Computes min(max(x + offset, 0), threshold) * x * inv_scale. With threshold 6, scale 6 and
// offset 3, x = 1 gives 4 * 1 / 6 = 0.667, and x = 5 gives 6 * 5 / 6 = 5 because the gate is
// capped at 6.
struct HardSwishOp {
  float threshold, inv_scale, offset;
  float32x4_t Vector(float32x4_t x) const {
    const float32x4_t gate = vminq_f32(
        vmaxq_f32(vaddq_f32(x, vdupq_n_f32(offset)), vdupq_n_f32(0.0f)), vdupq_n_f32(threshold));
    return vmulq_n_f32(vmulq_f32(gate, x), inv_scale);
  }
  float Scalar(float x) const {
    return std::min(std::max(x + offset, 0.0f), threshold) * x * inv_scale;
  }
};

struct EluOp {
  float alpha;
  float32x4_t Vector(float32x4_t x) const {
    // Computes alpha * e^x - alpha with one rounding, as std::fma does in Scalar; alpha 1 and x =
    // -1 give 0.368 - 1 = -0.632. It is computed for positive lanes too, and the select below
    // discards those results.
    const float32x4_t neg = vfmaq_f32(vdupq_n_f32(-alpha), exp_f32x4(x), vdupq_n_f32(alpha));
    return vbslq_f32(vcgtq_f32(x, vdupq_n_f32(0.0f)), x, neg);
  }
  float Scalar(float x) const { return x > 0.0f ? x : std::fma(alpha, expf(x), -alpha); }
};

struct HardSigmoidOp {
  float slope, offset;
  float32x4_t Vector(float32x4_t x) const {
    // A line through offset, cut to the range 0 to 1: with slope 0.2 and offset 0.5, x = 1 gives
    // 0.7 and x = 3 gives 1.1, which becomes 1.
    const float32x4_t y = vfmaq_f32(vdupq_n_f32(offset), x, vdupq_n_f32(slope));
    const float32x4_t one = vdupq_n_f32(1.0f);
    // A compare and select instead of vmaxq_f32: a comparison with NaN is false and so picks 0,
    // whereas the maximum would pass NaN on.
    const float32x4_t r = vbslq_f32(vcgtq_f32(y, vdupq_n_f32(0.0f)), y, vdupq_n_f32(0.0f));
    return vbslq_f32(vcgeq_f32(y, one), one, r);
  }
  // NaN gives 0 here as in the vector code.
  float Scalar(float x) const {
    const float y = std::fma(x, slope, offset);
    return y >= 1.0f ? 1.0f : (y > 0.0f ? y : 0.0f);
  }
};

// Computes x * tanh(softplus(x)), where softplus is ln(1 + e^x). Far from zero it is replaced by
// what it approaches: x itself above the threshold and e^x below its negative.
struct MishOp {
  float threshold;
  float32x4_t Vector(float32x4_t x) const {
    const float32x4_t a = exp_f32x4(ClampTanhArgument(x));
    const float32x4_t s = log_f32x4(vmaxq_f32(vaddq_f32(a, vdupq_n_f32(1.0f)), vdupq_n_f32(0.0f)));
    const float32x4_t above = vbslq_f32(vcgtq_f32(x, vdupq_n_f32(threshold)), x, s);
    const float32x4_t softplus = vbslq_f32(vcltq_f32(x, vdupq_n_f32(-threshold)), a, above);
    // Above the threshold softplus is x itself and has no upper limit, so it is clamped again
    // before the exponentials.
    const float32x4_t u = ClampTanhArgument(softplus);
    const float32x4_t eu = exp_f32x4(u);
    const float32x4_t enu = exp_f32x4(vnegq_f32(u));
    return vmulq_f32(vmulq_f32(x, vsubq_f32(eu, enu)), recip_f32x4<1>(vaddq_f32(eu, enu)));
  }
  float Scalar(float x) const {
    float softplus;
    if (threshold > 0.0f && x > threshold) {
      softplus = x;
    } else if (threshold > 0.0f && x < -threshold) {
      softplus = expf(x);
    } else {
      // log1pf keeps a small e^x that adding 1 would round away: at x = -20 it is about 2e-9, and
      // 1 + 2e-9 is exactly 1 in float.
      softplus = log1pf(expf(x));
    }
    return tanhf(softplus) * x;
  }
};

template <typename F>
void ForEach(const float* din, float* dout, int size, F f) {
  // Each element is read before the same index is written, so din and dout may be the same array.
  for (int i = 0; i < size; ++i) dout[i] = f(din[i]);
}

// Parallel loop over blocks of 16, the n mod 16 tail on the calling thread.
template <typename Op>
void RunBlocks16(const float* din, float* dout, int n, const Op& op) {
  const int blocks = n / 16;
#pragma omp parallel for schedule(static)
  // Blocks depend on n alone, not on the thread count, so the same elements take the vector path
  // on every run. For n = 40 there are two blocks, and the tail covers 32 to 39.
  for (int b = 0; b < blocks; ++b) apply_f32<16>(din + 16 * b, dout + 16 * b, 16, op);
  for (int i = 16 * blocks; i < n; ++i) dout[i] = op.Scalar(din[i]);
}

struct ScaleOp {
  float k;
  float32x4_t Vector(float32x4_t x) const { return vmulq_n_f32(x, k); }
  float Scalar(float x) const { return x * k; }
};

struct CopyOp {
  float32x4_t Vector(float32x4_t x) const { return x; }
  float Scalar(float x) const { return x; }
};

}  // namespace

void act_relu(const float* din, float* dout, int size, int threads) {
  RunChunks<16>(din, dout, size, threads, ReluOp{});
}

void act_leaky_relu(const float* din, float* dout, int size, int threads, float alpha) {
  RunChunks<16>(din, dout, size, threads, LeakyReluOp{alpha});
}

void act_relu_clipped(const float* din, float* dout, int size, int threads, float coef) {
  RunChunks<16>(din, dout, size, threads, ClipOp{0.0f, coef});
}

// Scales the elements that are not positive by a slope chosen by mode. "all" reads one alpha and
// "channel" reads one per channel; any other string reads one per element, so alpha must then hold
// outer * channels * inner values.
void act_prelu(const float* din, float* dout, int outer, int channels, int inner, std::string mode,
               const float* alpha) {
  const bool all = mode == "all";
  if (!all && mode != "channel") {
    const int64_t count = static_cast<int64_t>(outer) * channels * inner;
    for (int64_t i = 0; i < count; ++i) dout[i] = din[i] > 0.0f ? din[i] : din[i] * alpha[i];
    return;
  }
  for (int o = 0; o < outer; ++o) {
#pragma omp parallel for schedule(static)
    for (int c = 0; c < channels; ++c) {
      // Data is ordered by outer, channel, then inner: with 3 channels and inner 10, o = 1 and c =
      // 2 start at (3 + 2) * 10 = 50. The cast comes first so that the product is formed in 64
      // bits.
      const int64_t offset = (static_cast<int64_t>(o) * channels + c) * inner;
      const float* in = din + offset;
      float* out = dout + offset;
      const float slope = all ? alpha[0] : alpha[c];
      const float32x4_t zero = vdupq_n_f32(0.0f);
      int k = 0;
      // Takes 16 elements a round while that many remain; for inner 37 two rounds leave k at 32
      // and the scalar loop does the last five.
      for (; inner - k >= 16; k += 16) {
        float32x4_t r[4];
        for (int j = 0; j < 4; ++j) {
          const float32x4_t x = vld1q_f32(in + k + 4 * j);
          r[j] = vbslq_f32(vcltq_f32(x, zero), vmulq_n_f32(x, slope), x);
        }
        for (int j = 0; j < 4; ++j) vst1q_f32(out + k + 4 * j, r[j]);
      }
      for (; k < inner; ++k) out[k] = in[k] > 0.0f ? in[k] : in[k] * slope;
    }
  }
}

void act_sigmoid(const float* din, float* dout, int size, int threads) {
  RunChunks<4>(din, dout, size, threads, SigmoidOp{});
}

void act_tanh(const float* din, float* dout, int size, int threads) {
  RunChunks<4>(din, dout, size, threads, TanhOp{});
}

void act_swish(const float* din, float* dout, int size, int threads, float beta) {
  RunChunks<4>(din, dout, size, threads, SwishOp{beta});
}

void act_log(const float* din, float* dout, int size, int threads) {
  RunChunks<4>(din, dout, size, threads, LogOp{});
}

void act_exp(const float* din, float* dout, int size, int threads) {
  RunChunks<4>(din, dout, size, threads, ExpOp{});
}

void act_hard_swish(const float* din, float* dout, int size, int threads, float threshold,
                    float scale, float offset) {
  // The division by scale is done once here so that the op only multiplies; scale must not be
  // zero.
  RunChunks<4>(din, dout, size, threads, HardSwishOp{threshold, 1.0f / scale, offset});
}

void act_elu(const float* din, float* dout, int size, int threads, float alpha) {
  RunChunks<16, true>(din, dout, size, threads, EluOp{alpha});
}

void act_hard_sigmoid(const float* din, float* dout, int64_t size, float slope, float offset) {
  apply_f32<16>(din, dout, size, HardSigmoidOp{slope, offset});
}

void act_mish(const float* din, float* dout, int size, float threshold) {
  apply_f32<16>(din, dout, size, MishOp{threshold});
}

void act_gelu(const float* din, float* dout, int size, bool approximate) {
  if (approximate) {
    const double kSqrt2OverPi = 0.7978845238685608;
    ForEach(din, dout, size, [kSqrt2OverPi](float x) {
      const double xd = x;
      // Evaluates x + 0.044715 * x^3 with a fused last step. The result below is 0.5 * x * (1 +
      // tanh(v * sqrt(2 / pi))): x = 1 gives v = 1.044715, a tanh of about 0.682 and a result of
      // about 0.841.
      const double v = std::fma(xd * 0.044715 * xd, xd, xd);
      const double h = 0.5 * xd;
      return static_cast<float>(std::fma(std::tanh(v * kSqrt2OverPi), h, h));
    });
  } else {
    ForEach(din, dout, size, [](float x) {
      // The exact form, x * 0.5 * (1 + erf(x / sqrt(2))), where 0.70710677f is 1 / sqrt(2); x = 1
      // gives about 0.841 here too.
      const float e = erff(x * 0.70710677f) + 1.0f;
      return static_cast<float>(static_cast<double>(x) * (0.5 * static_cast<double>(e)));
    });
  }
}

void act_erf(const float* din, float* dout, int size) {
  ForEach(din, dout, size, [](float x) { return erff(x); });
}

void act_softplus(const float* din, float* dout, int size, float beta) {
  // Computed once for the whole array; beta must not be zero. For beta 2, x = 0 gives ln(2) / 2,
  // about 0.347.
  const double inv_beta = 1.0 / static_cast<double>(beta);
  ForEach(din, dout, size, [beta, inv_beta](float x) {
    return static_cast<float>(inv_beta * static_cast<double>(logf(expf(x * beta) + 1.0f)));
  });
}

void act_floor(const float* din, float* dout, int size) {
  ForEach(din, dout, size, [](float x) { return floorf(x); });
}

void act_sqrt(const float* din, float* dout, int size) {
  ForEach(din, dout, size, [](float x) { return sqrtf(x); });
}

void act_rsqrt(const float* din, float* dout, int size) {
  // Inputs are not guarded: +0 gives infinity and a negative number gives NaN.
  ForEach(din, dout, size, [](float x) { return 1.0f / sqrtf(x); });
}

void act_square(const float* din, float* dout, int size) {
  ForEach(din, dout, size, [](float x) { return x * x; });
}

void act_reciprocal(const float* din, float* dout, int size) {
  ForEach(din, dout, size, [](float x) { return 1.0f / x; });
}

void act_abs(const float* din, float* dout, int size) {
  ForEach(din, dout, size, [](float x) {
    // Clearing the top bit drops the sign without a comparison, so -0 becomes +0 and NaN stays
    // NaN. memcpy is the well-defined way to reach the bits of a float.
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    bits &= 0x7fffffffu;
    std::memcpy(&x, &bits, sizeof(bits));
    return x;
  });
}

void act_thresholded_relu(const float* din, float* dout, int size, float threshold) {
  // The comparison is strict, so an x equal to the threshold gives 0, and so does NaN.
  ForEach(din, dout, size, [threshold](float x) { return x > threshold ? x : 0.0f; });
}

void act_sign(const float* din, float* dout, int size) {
  // NaN fails both comparisons and gives 0, like either zero.
  ForEach(din, dout, size, [](float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); });
}

void clip_func(const float* din, int64_t n, float* dout, float min, float max) {
  apply_f32<16>(din, dout, n, ClipOp{min, max});
}

void dropout_down(const float* din, float* dout, int n, float dropout_prob) {
  // Scales by the share that is kept: a dropout_prob of 0.2 multiplies each element by 0.8.
  RunBlocks16(din, dout, n, ScaleOp{1.0f - dropout_prob});
}

void dropout_up(const float* din, float* dout, int n) { RunBlocks16(din, dout, n, CopyOp{}); }

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
