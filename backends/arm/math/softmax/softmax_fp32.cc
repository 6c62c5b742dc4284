/*
 * Computes exp(x - max) / sum along one axis, where each line of axis elements is independent of
 * the others. The entry points differ only in how they split the work: single lines in ScalarLine,
 * 4 or 8 neighbouring lines at once in VectorLines, or one contiguous line vectorized along
 * itself. Each makes three passes over a line: maximum, exponentials with their sum, then scaling.
 * An element is read before its own slot is written, so din and dout may be the same buffer.
 */
#include "backends/arm/math/softmax/softmax_fp32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "backends/arm/math/common/vector_math.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// One line of `axis` elements `stride` apart, in scalar code.
void ScalarLine(const float* in, float* out, int axis, int64_t stride) {
  float m = in[0];
  for (int k = 1; k < axis; ++k) m = std::max(m, in[k * stride]);
  float s = 0.0f;
  for (int k = 0; k < axis; ++k) {
    // Subtracting the maximum keeps finite inputs at exponents of 0 or below, so expf cannot
    // overflow. The largest element contributes exp(0) = 1, which keeps the sum away from zero.
    const float e = expf(in[k * stride] - m);
    out[k * stride] = e;
    s = k == 0 ? e : s + e;
  }
  const float r = 1.0f / s;
  for (int k = 0; k < axis; ++k) out[k * stride] *= r;
}

// W adjacent lines (W = 4 or 8) per parallel iteration; kAxis > 0 fixes the
// axis length.
template <int W, int kAxis>
void VectorLines(const float* din, float* dout, int axis_size, int inner_num, int outer_num) {
  constexpr int V = W / 4;
  // A fixed kAxis overrides axis_size, so the axis4 entry points process four elements whatever
  // length is passed.
  const int axis = kAxis > 0 ? kAxis : axis_size;
  // inner_num has to be a multiple of W. Otherwise a block would run past the end of its inner
  // range, and lines left over from the division would not be written.
  const int blocks = outer_num * inner_num / W;
#pragma omp parallel for schedule(static)
  for (int b = 0; b < blocks; ++b) {
    const int p = W * b;
    const int o = p / inner_num;
    // With W = 4, inner_num = 8 and axis = 3, block 3 has p = 12 and o = 1, so base = 1 * 3 * 8 +
    // 4 = 28 and its rows start at 28, 36 and 44.
    const int64_t base = static_cast<int64_t>(o) * axis * inner_num + p % inner_num;
    const float* in = din + base;
    float* out = dout + base;
    float32x4_t m[V], s[V];
    for (int v = 0; v < V; ++v) {
      m[v] = vld1q_f32(in + 4 * v);
      s[v] = vdupq_n_f32(0.0f);
    }
    for (int k = 1; k < axis; ++k) {
      const float* row = in + static_cast<int64_t>(k) * inner_num;
      for (int v = 0; v < V; ++v) m[v] = vmaxq_f32(m[v], vld1q_f32(row + 4 * v));
    }
    for (int k = 0; k < axis; ++k) {
      for (int v = 0; v < V; ++v) {
        const int64_t at = static_cast<int64_t>(k) * inner_num + 4 * v;
        const float32x4_t e = exp_f32x4(vsubq_f32(vld1q_f32(in + at), m[v]));
        vst1q_f32(out + at, e);
        s[v] = k == 0 ? e : vaddq_f32(s[v], e);
      }
    }
    for (int v = 0; v < V; ++v) s[v] = recip_f32x4<1>(s[v]);
    for (int k = 0; k < axis; ++k) {
      for (int v = 0; v < V; ++v) {
        const int64_t at = static_cast<int64_t>(k) * inner_num + 4 * v;
        vst1q_f32(out + at, vmulq_f32(vld1q_f32(out + at), s[v]));
      }
    }
  }
}

}  // namespace

void softmax_basic(const float* din, float* dout, int axis_size, int inner_num, int outer_num) {
  const int total = outer_num * inner_num;
#pragma omp parallel for schedule(static)
  for (int p = 0; p < total; ++p) {
    const int64_t base =
        static_cast<int64_t>(p / inner_num) * axis_size * inner_num + p % inner_num;
    ScalarLine(din + base, dout + base, axis_size, inner_num);
  }
}

void softmax_inner8_axis4(const float* din, float* dout, int axis_size, int inner_num,
                          int outer_num) {
  VectorLines<8, 4>(din, dout, axis_size, inner_num, outer_num);
}

void softmax_inner4_axis4(const float* din, float* dout, int axis_size, int inner_num,
                          int outer_num) {
  VectorLines<4, 4>(din, dout, axis_size, inner_num, outer_num);
}

void softmax_inner8(const float* din, float* dout, int axis_size, int inner_num, int outer_num) {
  VectorLines<8, 0>(din, dout, axis_size, inner_num, outer_num);
}

void softmax_inner4(const float* din, float* dout, int axis_size, int inner_num, int outer_num) {
  VectorLines<4, 0>(din, dout, axis_size, inner_num, outer_num);
}

void softmax_inner1_large_axis(const float* din, float* dout, int outer_num, int axis_size) {
  // Ten elements make two groups, with elements 8 and 9 left to the scalar loops.
  const int groups = axis_size / 4;
#pragma omp parallel for schedule(static)
  for (int o = 0; o < outer_num; ++o) {
    const float* in = din + static_cast<int64_t>(o) * axis_size;
    float* out = dout + static_cast<int64_t>(o) * axis_size;
    // Loaded without a check, so axis_size must be at least 4; shorter lines belong to
    // softmax_inner1_small_axis.
    float32x4_t vm = vld1q_f32(in);
    for (int g = 1; g < groups; ++g) vm = vmaxq_f32(vm, vld1q_f32(in + 4 * g));
    float lanes[4];
    vst1q_f32(lanes, vm);
    float m = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    // The tail must join the maximum before any exponential is taken, as vector and scalar parts
    // subtract the same m.
    for (int k = 4 * groups; k < axis_size; ++k) m = std::max(m, in[k]);

    const float32x4_t vmax = vdupq_n_f32(m);
    float32x4_t vs = vdupq_n_f32(0.0f);
    for (int g = 0; g < groups; ++g) {
      const float32x4_t e = exp_f32x4(vsubq_f32(vld1q_f32(in + 4 * g), vmax));
      vst1q_f32(out + 4 * g, e);
      vs = vaddq_f32(vs, e);
    }
    vst1q_f32(lanes, vs);
    float s = (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
    for (int k = 4 * groups; k < axis_size; ++k) {
      out[k] = expf(in[k] - m);
      s += out[k];
    }
    const float r = 1.0f / s;
    for (int k = 0; k < axis_size; ++k) out[k] *= r;
  }
}

void softmax_inner1_small_axis(const float* din, float* dout, int outer_num, int axis_size) {
#pragma omp parallel for schedule(static)
  for (int o = 0; o < outer_num; ++o) {
    const int64_t base = static_cast<int64_t>(o) * axis_size;
    // With an inner extent of 1 the line is contiguous, hence stride 1; any axis_size from 1 up
    // works.
    ScalarLine(din + base, dout + base, axis_size, 1);
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
