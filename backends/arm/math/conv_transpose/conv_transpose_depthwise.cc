/*
 * Scatters each channel's input plane into its zeroed output plane, one kernel tap at a time. The
 * two public entry points fix the stride as a template argument of one shared driver, which splits
 * the channels over threads and walks taps, then input rows in groups of four. For each group it
 * picks four input and four output row pointers and hands them to the row kernel, which does the
 * column clipping and the multiply-adds. Rows with nowhere to go still pass through the kernel,
 * aimed at a per-thread scratch row, so the kernel needs no row tests.
 */
#include "backends/arm/math/conv_transpose/conv_transpose_depthwise.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "backends/arm/math/depthwise/depthwise_helpers.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

constexpr int kRows = 4;

// One tap over the input columns of kRows rows: out[r][s * iw + ow0] +=
// w * in[r][iw] for every iw with that column inside [0, out_w).
template <int S>
void ScatterTap(const float* const in[kRows], float* const out[kRows], float w, int in_w,
                int out_w, int ow0) {
  // First input column landing at or right of output column 0, i.e. -ow0 / S rounded up. With S =
  // 2 and ow0 = -3, columns 0 and 1 land on -3 and -1, so iw starts at (3 + 1) / 2 = 2 and ow at
  // 1.
  int iw = ow0 >= 0 ? 0 : (-ow0 + S - 1) / S;
  int ow = S * iw + ow0;
  const float32x4_t vw = vdupq_n_f32(w);
  if (S == 1) {
    for (; iw + 7 < in_w && ow + 7 < out_w; iw += 8, ow += 8) {
      for (int r = 0; r < kRows; ++r) {
        const float32x4_t a = vld1q_f32(in[r] + iw);
        const float32x4_t b = vld1q_f32(in[r] + iw + 4);
        vst1q_f32(out[r] + ow, vfmaq_f32(vld1q_f32(out[r] + ow), vw, a));
        vst1q_f32(out[r] + ow + 4, vfmaq_f32(vld1q_f32(out[r] + ow + 4), vw, b));
      }
    }
    // Picks up where the wider loop stopped: 14 columns at ow0 = 0 go as 8, then 4, then 2 in the
    // scalar loop.
    for (; iw + 3 < in_w && ow + 3 < out_w; iw += 4, ow += 4) {
      for (int r = 0; r < kRows; ++r) {
        vst1q_f32(out[r] + ow, vfmaq_f32(vld1q_f32(out[r] + ow), vw, vld1q_f32(in[r] + iw)));
      }
    }
  } else {
    // The interleaved loads cover the odd column after the last one
    // updated: the blocks stop where that column would leave the row, and
    // write it back unchanged.
    for (; iw + 7 < in_w && ow + 15 < out_w; iw += 8, ow += 16) {
      for (int r = 0; r < kRows; ++r) {
        // val[0] holds columns ow, ow + 2, ow + 4 and ow + 6, the ones this tap reaches; val[1]
        // holds those between.
        float32x4x2_t lo = vld2q_f32(out[r] + ow);
        float32x4x2_t hi = vld2q_f32(out[r] + ow + 8);
        lo.val[0] = vfmaq_f32(lo.val[0], vw, vld1q_f32(in[r] + iw));
        hi.val[0] = vfmaq_f32(hi.val[0], vw, vld1q_f32(in[r] + iw + 4));
        vst2q_f32(out[r] + ow, lo);
        vst2q_f32(out[r] + ow + 8, hi);
      }
    }
    for (; iw + 3 < in_w && ow + 7 < out_w; iw += 4, ow += 8) {
      for (int r = 0; r < kRows; ++r) {
        float32x4x2_t v = vld2q_f32(out[r] + ow);
        v.val[0] = vfmaq_f32(v.val[0], vw, vld1q_f32(in[r] + iw));
        vst2q_f32(out[r] + ow, v);
      }
    }
  }
  for (; iw < in_w && ow < out_w; ++iw, ow += S) {
    // std::fma rounds once, like the vector lanes, so a value does not depend on which loop
    // handled its column.
    for (int r = 0; r < kRows; ++r) out[r][ow] = std::fma(w, in[r][iw], out[r][ow]);
  }
}

template <int S>
void ConvTransposeDepthwise(const float* din, const float* weights, int channels, int out_h,
                            int out_w, int kh, int kw, int pad_top, int pad_bottom, int pad_left,
                            int pad_right, int dil_h, int dil_w, float* dout, ARMContext* ctx) {
  const int64_t out_plane = static_cast<int64_t>(out_h) * out_w;
  // Must precede the early return below, since the kernel only accumulates.
  std::memset(dout, 0, sizeof(float) * static_cast<size_t>(channels * out_plane));
  // Example at stride 2, no padding, kernel 3, dilation 1: out_h = 8 gives span 6 and 5 / 2 + 1 =
  // 3 input rows, which reach output rows 0 to 6; row 7 stays 0.
  const int in_h = conv_transpose_depthwise_in_size(out_h, pad_top, pad_bottom, kh, dil_h, S);
  const int in_w = conv_transpose_depthwise_in_size(out_w, pad_left, pad_right, kw, dil_w, S);
  if (in_h <= 0 || in_w <= 0 || out_w <= 0) return;
  const int threads = dw::Threads(ctx);
  // Taken once, before the parallel region. Sink values pile up across taps and are never copied
  // to dout, so they need no reset.
  float* sinks = dw::ZeroRow(static_cast<int64_t>(threads) * out_w, ctx);
  const int64_t in_plane = static_cast<int64_t>(in_h) * in_w;
#pragma omp parallel for schedule(static) num_threads(threads)
  for (int c = 0; c < channels; ++c) {
    float* sink = sinks + static_cast<int64_t>(omp_get_thread_num()) * out_w;
    const float* in_c = din + c * in_plane;
    float* out_c = dout + c * out_plane;
    const float* w_c = weights + static_cast<int64_t>(c) * kh * kw;
    // Taps stay outside the row loop to fix the summation order: for one tap, an output value gets
    // at most one input, so grouping rows cannot reorder its additions.
    for (int i = 0; i < kh; ++i) {
      for (int j = 0; j < kw; ++j) {
        const float w = w_c[i * kw + j];
        const int ow0 = j * dil_w - pad_left;
        for (int ih = 0; ih < in_h; ih += kRows) {
          const float* in[kRows];
          float* out[kRows];
          for (int r = 0; r < kRows; ++r) {
            // With S = 2, i = 0 and pad_top = 1, the first group maps to output rows -1, 1, 3 and
            // 5, and the first of them goes to the sink.
            const int64_t oh = static_cast<int64_t>(S) * (ih + r) + i * dil_h - pad_top;
            const bool inside = ih + r < in_h && oh >= 0 && oh < out_h;
            // A skipped row reads a row of the plane and writes the sink.
            in[r] = in_c + static_cast<int64_t>(ih + r < in_h ? ih + r : ih) * in_w;
            // Real output rows in a group lie S apart and never coincide; only the sink can appear
            // more than once.
            out[r] = inside ? out_c + oh * out_w : sink;
          }
          ScatterTap<S>(in, out, w, in_w, out_w, ow0);
        }
      }
    }
  }
}

}  // namespace

void conv_transpose_depthwise_s1(const float* din, const float* weights, int channels, int out_h,
                                 int out_w, int kh, int kw, int pad_top, int pad_bottom,
                                 int pad_left, int pad_right, int dil_h, int dil_w, float* dout,
                                 ARMContext* ctx) {
  ConvTransposeDepthwise<1>(din, weights, channels, out_h, out_w, kh, kw, pad_top, pad_bottom,
                            pad_left, pad_right, dil_h, dil_w, dout, ctx);
}

void conv_transpose_depthwise_s2(const float* din, const float* weights, int channels, int out_h,
                                 int out_w, int kh, int kw, int pad_top, int pad_bottom,
                                 int pad_left, int pad_right, int dil_h, int dil_w, float* dout,
                                 ARMContext* ctx) {
  ConvTransposeDepthwise<2>(din, weights, channels, out_h, out_w, kh, kw, pad_top, pad_bottom,
                            pad_left, pad_right, dil_h, dil_w, dout, ctx);
}

}  // namespace zent
}  // namespace morvik
