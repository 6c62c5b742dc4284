// The fast int8 depthwise 3x3 forms: one channel plane at a time, rows read
// in place, two output rows of 8 columns per step, raw weights.
//
// Column blocks: every block computes 8 consecutive outputs; a final block
// aligned to the last column covers what the full blocks leave, rewriting
// up to 7 outputs with the same values (so ow >= 8). A block's input
// columns outside the row read zero: a block whose span leaves the row is
// copied into a zeroed stack buffer first, so no load leaves the plane.
// Rows above or below the image are the zero row at the start of the
// workspace (reserved here); the second row of a pass past oh is not
// stored.
#include <omp.h>

#include <algorithm>
#include <cstring>

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/depthwise/depthwise_int8.h"
#include "backends/arm/math/int8/int8_output.h"
#include "backends/arm/math/neon.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace {

// Input columns a block of 8 outputs reads at stride S.
template <int S>
constexpr int SpanOf() {
  return S * 7 + 3;
}

// The three column vectors (kw = 0, 1, 2) of a block's input row starting
// at column c0: outputs j read columns c0 + S * j + kw.
template <int S>
void LoadRow(const int8_t* row, int c0, int iw, int8x8_t v[3]) {
  constexpr int kSpan = SpanOf<S>();
  // The loads below read 16 bytes (and one more at stride 2).
  constexpr int kLoad = S == 1 ? 16 : 17;
  int8_t tmp[32];
  const int8_t* p = row + c0;
  if (c0 < 0 || c0 + kLoad > iw) {
    std::memset(tmp, 0, sizeof(tmp));
    for (int j = 0; j < kSpan; ++j) {
      const int c = c0 + j;
      if (c >= 0 && c < iw) tmp[j] = row[c];
    }
    p = tmp;
  }
  if (S == 1) {
    const int8x16_t q = vld1q_s8(p);
    const int8x8_t lo = vget_low_s8(q), hi = vget_high_s8(q);
    v[0] = lo;
    v[1] = vext_s8(lo, hi, 1);
    v[2] = vext_s8(lo, hi, 2);
  } else {
    const int8x8x2_t d = vld2_s8(p);
    v[0] = d.val[0];
    v[1] = d.val[1];
    v[2] = vext_s8(d.val[0], vdup_n_s8(p[16]), 1);
  }
}

// Nine products of a block row: pairs summed in 16 bits, widened into
// the two halves of the accumulator.
void Accumulate(const int8x8_t (*rows)[3], const int8x8_t* w, int32x4_t* lo, int32x4_t* hi) {
  *lo = *hi = vdupq_n_s32(0);
  auto in = [&](int t) { return rows[t / 3][t % 3]; };
  for (int t = 0; t < 8; t += 2) {
    const int16x8_t p = vmlal_s8(vmull_s8(in(t), w[t]), in(t + 1), w[t + 1]);
    *lo = vaddw_s16(*lo, vget_low_s16(p));
    *hi = vaddw_s16(*hi, vget_high_s16(p));
  }
  const int16x8_t p = vmull_s8(in(8), w[8]);
  *lo = vaddw_s16(*lo, vget_low_s16(p));
  *hi = vaddw_s16(*hi, vget_high_s16(p));
}

inline void Store8(int8_t* dst, float32x4_t a, float32x4_t b) {
  vst1_s8(dst, Int8FromFloat(a, b));
}
inline void Store8(float* dst, float32x4_t a, float32x4_t b) {
  vst1q_f32(dst, a);
  vst1q_f32(dst + 4, b);
}

// One leaf: stride S, top and left padding P, activation A (kActNone to
// kActLeakyRelu; alpha[0] the clip or the slope).
template <int S, int P, int A, typename T>
void Leaf(T* dout, const int8_t* din, const int8_t* weights, const float* scale,
          const float* bias, bool flag_bias, const float* alpha, int num, int ic, int ih, int iw,
          int oh, int ow, ARMContext* ctx) {
  constexpr int kRows = S + 3;  // input rows of a pass of two output rows
  const int threads = std::max(ctx->threads(), 1);
  const int64_t zero_bytes = depthwise_int8_fast_workspace(S, iw);
  int8_t* zero = depthwise_int8_workspace(zero_bytes, ctx);
  std::memset(zero, 0, static_cast<size_t>(zero_bytes));
  ActCode code;
  code.flag_act = A;
  code.clip = code.alpha = alpha[0];
  const ActVectors act = MakeActVectors(code);
  const int64_t in_plane = static_cast<int64_t>(ih) * iw;
  const int64_t out_plane = static_cast<int64_t>(oh) * ow;
  for (int n = 0; n < num; ++n) {
    const int8_t* din_n = din + static_cast<int64_t>(n) * ic * in_plane;
    T* dout_n = dout + static_cast<int64_t>(n) * ic * out_plane;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int c = 0; c < ic; ++c) {
      const int8_t* plane = din_n + c * in_plane;
      T* out = dout_n + c * out_plane;
      int8x8_t w[9];
      for (int t = 0; t < 9; ++t) w[t] = vdup_n_s8(weights[9 * c + t]);
      const float32x4_t vs = vdupq_n_f32(scale[c]);
      const float32x4_t vb = vdupq_n_f32(flag_bias ? bias[c] : 0.f);
      for (int h = 0; h < oh; h += 2) {
        const int8_t* rows[kRows];
        for (int r = 0; r < kRows; ++r) {
          const int y = S * h - P + r;
          rows[r] = y >= 0 && y < ih ? plane + static_cast<int64_t>(y) * iw : zero;
        }
        const bool second = h + 1 < oh;
        auto block = [&](int x0) {
          int8x8_t v[kRows][3];
          for (int r = 0; r < kRows; ++r) LoadRow<S>(rows[r], S * x0 - P, iw, v[r]);
          for (int q = 0; q < (second ? 2 : 1); ++q) {
            int32x4_t lo, hi;
            Accumulate(v + S * q, w, &lo, &hi);
            const float32x4_t a = ActVector(vfmaq_f32(vb, vcvtq_f32_s32(lo), vs), act);
            const float32x4_t b = ActVector(vfmaq_f32(vb, vcvtq_f32_s32(hi), vs), act);
            Store8(out + static_cast<int64_t>(h + q) * ow + x0, a, b);
          }
        };
        // Full blocks while they end inside the output (and, at stride 2,
        // their last input column inside the row), then the aligned final
        // block.
        int x0 = 0;
        for (; x0 + 8 <= ow && (S == 1 || S * (x0 + 7) + 1 < iw); x0 += 8) block(x0);
        if (x0 < ow) block(ow - 8);
      }
    }
  }
}

template <int S, int P, typename T>
void LeafByAct(int A, MORVIK_DW_INT8_ARGS(T)) {
  (void)pad_left;
  (void)pad_top;
  (void)flag_act;
  switch (A) {
    case kActNone:
      return Leaf<S, P, kActNone>(dout, din, weights, scale, bias, flag_bias, alpha, num, ic, ih,
                                  iw, oh, ow, ctx);
    case kActRelu:
      return Leaf<S, P, kActRelu>(dout, din, weights, scale, bias, flag_bias, alpha, num, ic, ih,
                                  iw, oh, ow, ctx);
    case kActRelu6:
      return Leaf<S, P, kActRelu6>(dout, din, weights, scale, bias, flag_bias, alpha, num, ic, ih,
                                   iw, oh, ow, ctx);
    default:
      return Leaf<S, P, kActLeakyRelu>(dout, din, weights, scale, bias, flag_bias, alpha, num, ic,
                                       ih, iw, oh, ow, ctx);
  }
}

}  // namespace

int64_t depthwise_int8_fast_workspace(int stride, int iw) {
  return static_cast<int64_t>(iw) + (stride == 1 ? 16 : 18);
}

#define MORVIK_DW_INT8_FORWARD                                                                \
  dout, din, weights, scale, bias, flag_bias, flag_act, alpha, num, ic, ih, iw, oh, ow, pad_left, \
      pad_top, ctx

template <typename T>
void conv_depthwise_3x3s1_int8_fast(MORVIK_DW_INT8_ARGS(T)) {
  if (flag_act < kActNone || flag_act > kActRelu6) return;
  if (pad_left == 1 && pad_top == 1) {
    LeafByAct<1, 1, T>(flag_act, MORVIK_DW_INT8_FORWARD);
  } else if (pad_left == 0 && pad_top == 0) {
    LeafByAct<1, 0, T>(flag_act, MORVIK_DW_INT8_FORWARD);
  }
}

template <typename T>
void conv_depthwise_3x3s2p1_int8(MORVIK_DW_INT8_ARGS(T)) {
  if (flag_act < kActNone || flag_act > kActLeakyRelu) {
    LOG(FATAL) << "this act_type: " << flag_act << " fuse not support";
  }
  LeafByAct<2, 1, T>(flag_act, MORVIK_DW_INT8_FORWARD);
}

#undef MORVIK_DW_INT8_FORWARD

#define MORVIK_DW_INT8_INSTANCES(name)                     \
  template void name<int8_t>(MORVIK_DW_INT8_ARGS(int8_t)); \
  template void name<float>(MORVIK_DW_INT8_ARGS(float));
MORVIK_DW_INT8_INSTANCES(conv_depthwise_3x3s1_int8_fast)
MORVIK_DW_INT8_INSTANCES(conv_depthwise_3x3s2p1_int8)
#undef MORVIK_DW_INT8_INSTANCES

}  // namespace zent
}  // namespace morvik
