// The general int8 depthwise forms: c8 bands per row block.
//
// Workspace, in bytes from its start: one slice per thread (SliceStride
// apart), the packed band followed by the int32 result block, then the
// trash row of the writer (lanes of channels past ic; only the thread of
// the last, partial channel block writes it). Reserved exactly before it
// is taken, whatever row-block height the cache budget gives.
#include <omp.h>

#include <algorithm>

#include "backends/arm/math/conv/block_layout.h"
#include "backends/arm/math/depthwise/depthwise_helpers.h"
#include "backends/arm/math/depthwise/depthwise_int8.h"
#include "backends/arm/math/neon.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace {

constexpr DwInt8C8Plan k3x3s1{3, 1, 16};
constexpr DwInt8C8Plan k3x3s2{3, 2, 16};
constexpr DwInt8C8Plan k5x5s1{5, 1, 32};
constexpr DwInt8C8Plan k5x5s2{5, 2, 24};

struct C8Sizes {
  int W;          // ow rounded up to 4
  int band_w;     // pixels per band row
  int H;          // output rows per block
  int64_t slice;  // bytes per thread
  int64_t band_bytes;
};

int BandRows(const DwInt8C8Plan& p, int rows) { return p.S * (rows - 1) + p.K; }

C8Sizes SizesOf(const DwInt8C8Plan& p, int ow, int oh, int threads, int64_t llc) {
  C8Sizes s;
  s.W = (ow + 3) / 4 * 4;
  s.band_w = p.S * (s.W - 1) + p.K;
  // The threads' bands and result blocks within a quarter of the cache.
  const int64_t num = llc / 4 - static_cast<int64_t>(p.band_term) * threads * s.band_w;
  const int64_t den = static_cast<int64_t>(threads) * (8 * p.S * s.band_w + 32 * s.W);
  s.H = static_cast<int>(std::max<int64_t>(std::min<int64_t>(num / den, oh), 1));
  s.band_bytes = 8 * static_cast<int64_t>(s.band_w) * BandRows(p, s.H);
  s.slice = dw::SliceStride<int8_t>(s.band_bytes + 32 * static_cast<int64_t>(s.W) * s.H);
  return s;
}

// Adds the products of one tap pair, formed and summed in 16 bits, to the
// two halves of an 8-lane int32 accumulator.
inline void AddPair(int8x8_t a0, int8x8_t w0, int8x8_t a1, int8x8_t w1, int32x4_t* lo,
                    int32x4_t* hi) {
  const int16x8_t p = vmlal_s8(vmull_s8(a0, w0), a1, w1);
  *lo = vaddw_s16(*lo, vget_low_s16(p));
  *hi = vaddw_s16(*hi, vget_high_s16(p));
}
inline void AddOne(int8x8_t a, int8x8_t w, int32x4_t* lo, int32x4_t* hi) {
  const int16x8_t p = vmull_s8(a, w);
  *lo = vaddw_s16(*lo, vget_low_s16(p));
  *hi = vaddw_s16(*hi, vget_high_s16(p));
}

// Output row i of a band: four output columns of 8 channels per step.
template <int K, int S>
void BandRow(const int8_t* band, int band_w, int i, int W, const int8x8_t* w, int32_t* out) {
  constexpr int kTaps = K * K;
  const int64_t row = 8 * static_cast<int64_t>(band_w);
  const int8_t* top = band + S * i * row;
  for (int x = 0; x < W; x += 4) {
    int32x4_t lo[4], hi[4];
    for (int k = 0; k < 4; ++k) lo[k] = hi[k] = vdupq_n_s32(0);
    auto at = [&](int t, int k) {
      return vld1_s8(top + (t / K) * row + 8 * (S * (x + k) + t % K));
    };
    for (int t = 0; t + 1 < kTaps; t += 2) {
      for (int k = 0; k < 4; ++k) AddPair(at(t, k), w[t], at(t + 1, k), w[t + 1], &lo[k], &hi[k]);
    }
    for (int k = 0; k < 4; ++k) AddOne(at(kTaps - 1, k), w[kTaps - 1], &lo[k], &hi[k]);
    for (int k = 0; k < 4; ++k) {
      vst1q_s32(out + 8 * (x + k), lo[k]);
      vst1q_s32(out + 8 * (x + k) + 4, hi[k]);
    }
  }
}

template <int K, int S, typename T>
void RunC8(const DwInt8C8Plan& plan, MORVIK_DW_INT8_ARGS(T)) {
  const int threads = std::max(ctx->threads(), 1);
  const C8Sizes s = SizesOf(plan, ow, oh, threads, DeviceInfo::Global().llc_size());
  int8_t* slices = depthwise_int8_workspace(
      depthwise_int8_c8_workspace(plan, ow, oh, threads, DeviceInfo::Global().llc_size(),
                                  sizeof(T)),
      ctx);
  T* trash = reinterpret_cast<T*>(slices + threads * s.slice);
  const int64_t in_plane = static_cast<int64_t>(ih) * iw;
  const int64_t out_plane = static_cast<int64_t>(oh) * ow;
  const int blocks = (ic + 7) / 8;
  for (int n = 0; n < num; ++n) {
    const int8_t* din_n = din + static_cast<int64_t>(n) * ic * in_plane;
    T* dout_n = dout + static_cast<int64_t>(n) * ic * out_plane;
    for (int h = 0; h < oh; h += s.H) {
      const int hk = std::min(s.H, oh - h);
      const int hs = S * h - pad_top;
#pragma omp parallel for schedule(static) num_threads(threads)
      for (int b = 0; b < blocks; ++b) {
        int8_t* band = slices + omp_get_thread_num() * s.slice;
        int32_t* out = reinterpret_cast<int32_t*>(band + s.band_bytes);
        prepack_input_nxwc8_int8_dw(din_n, band, 8 * b, hs, hs + BandRows(plan, hk), -pad_left,
                                    s.band_w - pad_left, ic, iw, ih);
        int8x8_t w[K * K];
        for (int t = 0; t < K * K; ++t) w[t] = vld1_s8(weights + (b * K * K + t) * 8);
        for (int i = 0; i < hk; ++i) {
          BandRow<K, S>(band, s.band_w, i, s.W, w, out + 8 * static_cast<int64_t>(i) * s.W);
        }
        write_int32_nchwc8_to_nchw(out, dout_n, 8 * b, 8 * b + 8, h, h + hk, 0, s.W, ic, oh, ow,
                                   flag_act, alpha, flag_bias ? bias + 8 * b : nullptr, flag_bias,
                                   trash, scale + 8 * b);
      }
    }
  }
}

}  // namespace

int8_t* depthwise_int8_workspace(int64_t bytes, ARMContext* ctx) {
  const int64_t llc = DeviceInfo::Global().llc_size();
  DeviceInfo::Global().ReserveWorkspace(std::max<int64_t>(bytes - llc, 0));
  return ctx->WorkspaceData<int8_t>();
}

int64_t depthwise_int8_c8_workspace(const DwInt8C8Plan& plan, int ow, int oh, int threads,
                                    int64_t llc, int out_bytes) {
  const C8Sizes s = SizesOf(plan, ow, oh, threads, llc);
  return threads * s.slice + static_cast<int64_t>(s.W) * out_bytes;
}

#define MORVIK_DW_INT8_C8(name, plan, K, S)                                                    \
  template <typename T>                                                                        \
  void name(MORVIK_DW_INT8_ARGS(T)) {                                                          \
    RunC8<K, S, T>(plan, dout, din, weights, scale, bias, flag_bias, flag_act, alpha, num, ic, \
                   ih, iw, oh, ow, pad_left, pad_top, ctx);                                    \
  }                                                                                            \
  template void name<int8_t>(MORVIK_DW_INT8_ARGS(int8_t));                                     \
  template void name<float>(MORVIK_DW_INT8_ARGS(float));

MORVIK_DW_INT8_C8(conv_depthwise_3x3s1_int8, k3x3s1, 3, 1)
MORVIK_DW_INT8_C8(conv_depthwise_3x3s2_int8_c8, k3x3s2, 3, 2)
MORVIK_DW_INT8_C8(conv_depthwise_5x5s1_int8, k5x5s1, 5, 1)
MORVIK_DW_INT8_C8(conv_depthwise_5x5s2_int8, k5x5s2, 5, 2)
#undef MORVIK_DW_INT8_C8

}  // namespace zent
}  // namespace morvik
