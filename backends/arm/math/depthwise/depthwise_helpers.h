// What the fp32 depthwise routines share: the fused activations of their
// vector steps, the workspace reservation, the team size and the blocked
// pixel steps over c4 bands.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/common/loop_unroll.h"
#include "backends/arm/math/common/neon_transpose.h"
#include "backends/arm/math/common/owned_units.h"
#include "backends/arm/math/neon.h"
#include "core/context.h"

namespace morvik {
namespace zent {
namespace dw {

// The code (kActNone, kActRelu, kActRelu6, kActLeakyRelu) of the routines
// that fuse relu, relu6 and, when allow_leaky, leaky_relu. has_active false
// gives kActNone whatever the type; any other type is fatal "this act_type:
// " n " fuse not support".
int FusedCode(const FusedActivation& act, bool allow_leaky = true);

// The four-lane constant of a code: the relu6 clip or the leaky slope.
float32x4_t ActConstant(const FusedActivation& act, int code);

// Makes the calling thread's workspace hold `floats` floats from its start
// (reserved beyond llc_size) and returns that start.
float* ReserveFloats(int64_t floats, ARMContext* ctx);

// Elements from one thread's workspace slice of `elements` T to the next
// one's: the slice and 1 KB left unused. The routines rewrite their slices
// for every channel block; side by side, one thread's stream through its
// slice runs on into the next thread's lines (the hardware prefetchers),
// which then move between the cores.
template <typename T>
constexpr int64_t SliceStride(int64_t elements) {
  return elements + static_cast<int64_t>(1024 / sizeof(T));
}

// ReserveFloats of `floats` floats, all set to zero: the zero row of the
// routines that read rows outside the image from it.
inline float* ZeroRow(int64_t floats, ARMContext* ctx) {
  float* zero = ReserveFloats(floats, ctx);
  std::memset(zero, 0, sizeof(float) * floats);
  return zero;
}

// Row y of a plane of ih rows of iw floats; the zero row for a y outside.
inline const float* RowOrZero(const float* plane, int y, int ih, int iw, const float* zero) {
  return y < 0 || y >= ih ? zero : plane + static_cast<int64_t>(y) * iw;
}

// Copies `rows` x `cols` of a plane whose rows are `stride` floats apart
// to dst, its rows dst_stride floats apart: the interior of a zero-bordered
// band, whose border the routine zeroes once for all channels. Reads
// nothing outside the rows x cols values.
inline void CopyPlane(const float* in, int rows, int cols, int stride, float* dst, int dst_stride) {
  for (int y = 0; y < rows; ++y) {
    const float* src = in + static_cast<int64_t>(y) * stride;
    float* d = dst + static_cast<int64_t>(y) * dst_stride;
    if (cols < 4) {
      for (int x = 0; x < cols; ++x) d[x] = src[x];
      continue;
    }
    int x = 0;
    for (; x + 4 <= cols; x += 4) vst1q_f32(d + x, vld1q_f32(src + x));
    // The last, overlapping block of four.
    if (x < cols) vst1q_f32(d + cols - 4, vld1q_f32(src + cols - 4));
  }
}

// The team of the parallel loops: the context's thread count.
inline int Threads(ARMContext* ctx) { return std::max(ctx->threads(), 1); }

inline int RoundUp4(int v) { return (v + 3) / 4 * 4; }

// max(v, 0), min(max(v, 0), c) or the leaky step with slope c.
template <int A>
inline float32x4_t Act(float32x4_t v, float32x4_t c) {
  const float32x4_t zero = vdupq_n_f32(0.f);
  switch (A) {
    case kActRelu:
      return MaxWithZero(v);
    case kActRelu6:
      return MinWithClip(MaxWithZero(v), c);
    case kActLeakyRelu:
      return vbslq_f32(vcgeq_f32(v, zero), v, vmulq_f32(v, c));
    default:
      return v;
  }
}

// Output values a claimed unit of channels holds at least (where the
// channels allow): on small planes a claim, an atomic step, costs as much
// as a channel's work.
constexpr int64_t kMinUnitOutputs = 256;

// body(in, out, c) for every channel c of every image, in, out being the
// channel's input and output planes: images in order, one parallel region
// per image on `threads` threads (none for one thread outside a team),
// runs of channels (one channel, or enough for kMinUnitOutputs outputs)
// claimed as OwnedUnits (each thread its own run of units first), so a
// thread held up elsewhere takes fewer.
template <typename Body>
void ForEachChannel(const float* din, float* dout, int num, int channels, int64_t in_plane,
                    int64_t out_plane, int threads, const Body& body) {
  const int per_unit = static_cast<int>(
      std::min<int64_t>(std::max<int64_t>(1, kMinUnitOutputs / std::max<int64_t>(out_plane, 1)),
                        std::max(1, channels / threads)));
  const int unit_count = (channels + per_unit - 1) / per_unit;
  for (int n = 0; n < num; ++n) {
    const float* din_n = din + static_cast<int64_t>(n) * channels * in_plane;
    float* dout_n = dout + static_cast<int64_t>(n) * channels * out_plane;
    auto unit = [&](int u) {
      const int end = std::min(channels, (u + 1) * per_unit);
      for (int c = u * per_unit; c < end; ++c) {
        body(din_n + c * in_plane, dout_n + c * out_plane, c);
      }
    };
    if (threads == 1 && !omp_in_parallel()) {
      // One thread outside any team: the units in order without a parallel
      // region (omp_get_thread_num() is 0 there as in a team of one).
      for (int u = 0; u < unit_count; ++u) unit(u);
      continue;
    }
    OwnedUnits units(unit_count, threads);
#pragma omp parallel num_threads(threads)
    units.Run(unit);
  }
}

// The Taps weights of channel c of a filter as stored, each in four lanes.
template <int Taps>
inline void LoadWeightsPlain(const float* weights, int c, float32x4_t* k) {
  const float* p = weights + static_cast<int64_t>(c) * Taps;
  MORVIK_UNROLL(25)
  for (int t = 0; t < Taps; ++t) k[t] = vdupq_n_f32(p[t]);
}

// body(in, out, k, b) for every channel of every image of ih x iw input
// and oh x ow output planes (ForEachChannel over the context's team), k
// holding the channel's Taps weights of a filter as stored (LoadWeightsPlain)
// and b its bias, 0 without flag_bias, in four lanes.
template <int Taps, typename Body>
void ForEachPlainChannel(const float* din, float* dout, int num, int channels, int ih, int iw,
                         int oh, int ow, const float* weights, const float* bias, bool flag_bias,
                         ARMContext* ctx, const Body& body) {
  ForEachChannel(din, dout, num, channels, static_cast<int64_t>(ih) * iw,
                 static_cast<int64_t>(oh) * ow, Threads(ctx),
                 [&](const float* in, float* out, int ch) {
                   float32x4_t k[Taps];
                   LoadWeightsPlain<Taps>(weights, ch, k);
                   const float32x4_t b = vdupq_n_f32(flag_bias ? bias[ch] : 0.f);
                   body(in, out, k, b);
                 });
}

// The first n (at most 4) lanes of v at dst, in vector and lane stores
// (no call to copy three floats or fewer).
inline void StoreLanes(float* dst, float32x4_t v, int n) {
  if (n >= 4) {
    vst1q_f32(dst, v);
  } else if (n >= 2) {
    vst1_f32(dst, vget_low_f32(v));
    if (n == 3) vst1q_lane_f32(dst + 2, v, 2);
  } else if (n == 1) {
    vst1q_lane_f32(dst, v, 0);
  }
}

// The forms of the small-padding 3x3 routines, one per padding (0 or 1),
// width class and activation: (dout, din, weights, bias, activation
// constant, flag_bias, num, ic, ih, iw, oh, ow, ctx).
using SmallPadForm = void (*)(float* dout, const float* din, const float* weights,
                              const float* bias, float32x4_t act_c, bool flag_bias, int num, int ic,
                              int ih, int iw, int oh, int ow, ARMContext* ctx);

// pick(P, narrow, A) with P, narrow and A as std::integral_constant values
// gives the form of that padding, width class and activation code.
template <typename Pick>
SmallPadForm PickSmallPadForm(int pad, bool narrow, int code, const Pick& pick) {
  auto by_act = [&](auto p, auto n) -> SmallPadForm {
    switch (code) {
      case kActRelu:
        return pick(p, n, std::integral_constant<int, kActRelu>());
      case kActRelu6:
        return pick(p, n, std::integral_constant<int, kActRelu6>());
      case kActLeakyRelu:
        return pick(p, n, std::integral_constant<int, kActLeakyRelu>());
      default:
        return pick(p, n, std::integral_constant<int, kActNone>());
    }
  };
  auto by_width = [&](auto p) {
    return narrow ? by_act(p, std::true_type()) : by_act(p, std::false_type());
  };
  return pad == 0 ? by_width(std::integral_constant<int, 0>())
                  : by_width(std::integral_constant<int, 1>());
}

// A small-padding routine: the activation check (FusedCode), then, for
// pad 0 or 1 (another pad computes nothing), the form picked for its width
// class (narrow below `narrow_below[pad]` columns) and activation.
template <typename Pick>
void RunSmallPadForm(const Pick& pick, int pad, const int (&narrow_below)[2],
                     const FusedActivation& act, float* dout, const float* din,
                     const float* weights, const float* bias, bool flag_bias, int num, int ic,
                     int ih, int iw, int oh, int ow, ARMContext* ctx) {
  const int code = FusedCode(act);
  if (num < 1 || (pad != 0 && pad != 1)) return;
  const SmallPadForm form = PickSmallPadForm(pad, iw < narrow_below[pad], code, pick);
  form(dout, din, weights, bias, ActConstant(act, code), flag_bias, num, ic, ih, iw, oh, ow, ctx);
}

// Bias lanes of the channel block from c0: bias[c0 + l] for channels below
// `channels` when flag_bias, 0 otherwise. Nothing past `channels` is read.
inline float32x4_t BiasC4(const float* bias, bool flag_bias, int c0, int channels) {
  float b[4] = {0.f, 0.f, 0.f, 0.f};
  if (flag_bias) {
    for (int l = 0; l < 4 && c0 + l < channels; ++l) b[l] = bias[c0 + l];
  }
  return vld1q_f32(b);
}

// kRows x kCols output pixels (four channel lanes each) of a c4 band,
// kRows 1 or 2, kCols 1 to 4: v[r][c], output row r and column c, has the
// K x K taps w ([tap][4 lanes], read at every step) over band rows rows[Stride * r] .. rows[Stride * r + K - 1]
// from pixel Stride * (x + c), every tap one fused multiply-add in
// row-major order. kBiasLast: the first tap is a plain product and the bias
// is added at the end; otherwise the sum starts at the bias. A band row is
// read once for the output rows that use it, each tap column for the
// kCols pixels at once.
template <int K, int Stride, bool kBiasLast, int kRows, int kCols>
inline void PixelsC4(const float* const* rows, int x, const float* w, float32x4_t bias,
                     float32x4_t (*v)[4]) {
  float32x4_t acc[kRows][kCols];
  MORVIK_UNROLL(7)
  for (int q = 0; q < Stride * (kRows - 1) + K; ++q) {
    const float* p = rows[q] + 4 * Stride * x;
    MORVIK_UNROLL(5)
    for (int s = 0; s < K; ++s) {
      MORVIK_UNROLL(2)
      for (int r = 0; r < kRows; ++r) {
        const int R = q - Stride * r;  // the kernel row of band row q for output row r
        if (R < 0 || R >= K) continue;
        const float32x4_t k = vld1q_f32(w + 4 * (K * R + s));
        MORVIK_UNROLL(4)
        for (int c = 0; c < kCols; ++c) {
          const float32x4_t in = vld1q_f32(p + 4 * (Stride * c + s));
          if (R == 0 && s == 0) {
            acc[r][c] = kBiasLast ? vmulq_f32(in, k) : vfmaq_f32(bias, in, k);
          } else {
            acc[r][c] = vfmaq_f32(acc[r][c], in, k);
          }
        }
      }
    }
  }
  MORVIK_UNROLL(2)
  for (int r = 0; r < kRows; ++r) {
    MORVIK_UNROLL(4)
    for (int c = 0; c < kCols; ++c) v[r][c] = kBiasLast ? vaddq_f32(acc[r][c], bias) : acc[r][c];
  }
}

// Stores a block of `cols` (1 to 4) output pixels, v[k] holding the four
// channels of pixel k, as channel rows: after the activation, dst[l] gets
// the `cols` values of lane l. Lanes whose dst is null are not stored.
template <int A>
inline void StoreC4Block(float32x4_t* v, int cols, float* const* dst, float32x4_t c) {
  for (int k = cols; k < 4; ++k) v[k] = vdupq_n_f32(0.f);
  Transpose4x4(v);
  for (int l = 0; l < 4; ++l) {
    if (dst[l] == nullptr) continue;
    const float32x4_t r = Act<A>(v[l], c);
    if (cols == 4) {
      vst1q_f32(dst[l], r);
    } else {
      StoreLanes(dst[l], r, cols);
    }
  }
}

}  // namespace dw
}  // namespace zent
}  // namespace morvik
