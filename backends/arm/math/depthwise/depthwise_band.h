// The any-padding depthwise routines: per image, one parallel loop over
// blocks of 4 channels; the thread copies the block's input planes into a
// c4 band of its own workspace slice, whose zero border it clears with its
// first block and keeps for the others, then computes the
// output rows from the band in pairs, blocks of 4 columns, K x K taps at
// stride `Stride`, and stores the valid columns of the real channels.
//
// Workspace, in floats from its start: a zero row of band_w floats (the
// packer's source for missing channels), then one band of
// 4 * band_h * band_w floats per thread of the team. The routine reserves
// exactly that before taking it. band_w must cover Stride * (ow - 1) + K
// pixels and band_h Stride * (oh - 1) + K rows, so that no tap of a stored
// output leaves the band; outputs past ow are not computed.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "backends/arm/math/common/neon_transpose.h"
#include "backends/arm/math/depthwise/depthwise_helpers.h"

namespace morvik {
namespace zent {
namespace dw {

struct BandShape {
  int band_w, band_h;
  int pad_top, pad_left;
};

inline int64_t BandWorkspaceFloats(const BandShape& s, int threads) {
  return s.band_w + static_cast<int64_t>(threads) * 4 * s.band_h * s.band_w;
}

// Where the image lies in a band of ih x iw planes: image rows [y0, y1)
// at band rows from y0 + pad_top, `valid` image columns from x0 at band
// pixel pad_l. The rest of the band is its zero border.
struct BandInterior {
  int y0, y1, x0, pad_l, valid;
  BandInterior(const BandShape& s, int ih, int iw)
      : y0(std::max(0, -s.pad_top)),
        y1(std::max(y0, std::min(ih, s.band_h - s.pad_top))),
        x0(std::max(0, -s.pad_left)),
        pad_l(std::min(std::max(s.pad_left, 0), s.band_w)),
        valid(std::max(std::min(s.band_w - s.pad_left, iw) - x0, 0)) {}
};

// Zeroes the border of a c4 band: the rows outside the image and, on the
// others, the pixels left and right of it.
inline void ClearBandBorder(float* band, const BandShape& s, const BandInterior& in) {
  const int64_t row = 4 * static_cast<int64_t>(s.band_w);
  // A top padding of the whole band leaves no image row in it.
  const int top = std::min(in.y0 + s.pad_top, s.band_h);
  const int bottom = std::max(top, std::min(in.y1 + s.pad_top, s.band_h));
  std::memset(band, 0, sizeof(float) * row * top);
  std::memset(band + bottom * row, 0, sizeof(float) * row * (s.band_h - bottom));
  const float32x4_t zero = vdupq_n_f32(0.f);
  for (int r = top; r < bottom; ++r) {
    float* p = band + r * row;
    for (int x = 0; x < in.pad_l; ++x) vst1q_f32(p + 4 * x, zero);
    for (int x = in.pad_l + in.valid; x < s.band_w; ++x) vst1q_f32(p + 4 * x, zero);
  }
}

// The image part of the band of channels c0 .. c0 + 3 (ClearBandBorder
// zeroes the rest): four channel rows per band row, transposed into c4
// pixels, channels at or beyond `channels` read from `zero` (at least
// `valid` floats). Reads nothing outside the planes' rows.
inline void PackBandInterior(const float* din_n, float* band, int c0, int channels, int ih, int iw,
                             const BandShape& s, const BandInterior& in, const float* zero) {
  const int64_t plane = static_cast<int64_t>(ih) * iw;
  for (int y = in.y0; y < in.y1; ++y) {
    const float* r[4];
    for (int k = 0; k < 4; ++k) {
      r[k] = c0 + k < channels ? din_n + (c0 + k) * plane + static_cast<int64_t>(y) * iw + in.x0
                               : zero;
    }
    float* out = band + (static_cast<int64_t>(y + s.pad_top) * s.band_w + in.pad_l) * 4;
    if (in.valid < 4) {
      for (int x = 0; x < in.valid; ++x) {
        for (int k = 0; k < 4; ++k) out[4 * x + k] = r[k][x];
      }
      continue;
    }
    const auto pixels4 = [&](int x) {
      float32x4_t v[4] = {vld1q_f32(r[0] + x), vld1q_f32(r[1] + x), vld1q_f32(r[2] + x),
                          vld1q_f32(r[3] + x)};
      Transpose4x4(v);
      for (int k = 0; k < 4; ++k) vst1q_f32(out + 4 * (x + k), v[k]);
    };
    int x = 0;
    for (; x + 4 <= in.valid; x += 4) pixels4(x);
    // The last, overlapping four pixels.
    if (x < in.valid) pixels4(in.valid - 4);
  }
}

// Output rows i .. i + kRows - 1 (kRows 1 or 2) of a channel block, ow
// columns in blocks of 4: rows[q] is band row Stride * i + q, planes[l] the
// output plane of lane l (null past the channels).
template <int K, int Stride, bool kBiasLast, int A, int kRows>
void BandRows(const float* const* rows, float* const* planes, int i, int ow, const float* w,
              float32x4_t b, float32x4_t act_c) {
  for (int j = 0; j < ow; j += 4) {
    const int cols = ow - j < 4 ? ow - j : 4;
    float32x4_t v[2][4];
    switch (cols) {
      case 1:
        PixelsC4<K, Stride, kBiasLast, kRows, 1>(rows, j, w, b, v);
        break;
      case 2:
        PixelsC4<K, Stride, kBiasLast, kRows, 2>(rows, j, w, b, v);
        break;
      case 3:
        PixelsC4<K, Stride, kBiasLast, kRows, 3>(rows, j, w, b, v);
        break;
      default:
        PixelsC4<K, Stride, kBiasLast, kRows, 4>(rows, j, w, b, v);
        break;
    }
    MORVIK_UNROLL(2)
    for (int r = 0; r < kRows; ++r) {
      float* dst[4];
      for (int l = 0; l < 4; ++l) {
        dst[l] = planes[l] != nullptr ? planes[l] + static_cast<int64_t>(i + r) * ow + j : nullptr;
      }
      StoreC4Block<A>(v[r], cols, dst, act_c);
    }
  }
}

template <int K, int Stride, bool kBiasLast, int A>
void BandConv(const float* din, float* dout, int num, int oc, int oh, int ow, int ic, int ih,
              int iw, const float* weights, const float* bias, bool flag_bias, const BandShape& s,
              float32x4_t act_c, ARMContext* ctx) {
  const int threads = Threads(ctx);
  float* zero = ReserveFloats(BandWorkspaceFloats(s, threads), ctx);
  std::memset(zero, 0, sizeof(float) * s.band_w);
  float* bands = zero + s.band_w;
  const int64_t band_size = 4 * static_cast<int64_t>(s.band_h) * s.band_w;
  const int64_t row_stride = 4 * static_cast<int64_t>(s.band_w);
  const int64_t in_plane = static_cast<int64_t>(ih) * iw;
  const int64_t out_plane = static_cast<int64_t>(oh) * ow;
  const int blocks = (oc + 3) / 4;
  const BandInterior interior(s, ih, iw);
  for (int n = 0; n < num; ++n) {
    const float* din_n = din + static_cast<int64_t>(n) * ic * in_plane;
    float* dout_n = dout + static_cast<int64_t>(n) * oc * out_plane;
#pragma omp parallel num_threads(threads)
    {
      // The thread's band: its border zeroed with its first block, kept
      // for the others.
      float* band = bands + omp_get_thread_num() * band_size;
      bool cleared = false;
#pragma omp for schedule(dynamic)
      for (int g = 0; g < blocks; ++g) {
        if (!cleared) {
          ClearBandBorder(band, s, interior);
          cleared = true;
        }
        PackBandInterior(din_n, band, 4 * g, ic, ih, iw, s, interior, zero);
        const float32x4_t b = BiasC4(bias, flag_bias, 4 * g, oc);
        const float* w = weights + static_cast<int64_t>(g) * K * K * 4;
        float* planes[4];
        for (int l = 0; l < 4; ++l) {
          planes[l] = 4 * g + l < oc ? dout_n + (4 * g + l) * out_plane : nullptr;
        }
        // Output rows in pairs (the last alone when oh is odd), so that the
        // band rows they share are read once.
        for (int i = 0; i < oh; i += 2) {
          const int nrows = i + 1 < oh ? 2 : 1;
          const float* rows[Stride + K];
          for (int q = 0; q < Stride * (nrows - 1) + K; ++q) {
            rows[q] = band + (Stride * i + q) * row_stride;
          }
          if (nrows == 2) {
            BandRows<K, Stride, kBiasLast, A, 2>(rows, planes, i, ow, w, b, act_c);
          } else {
            BandRows<K, Stride, kBiasLast, A, 1>(rows, planes, i, ow, w, b, act_c);
          }
        }
      }
    }
  }
}

// BandConv with the activation code chosen at run time.
template <int K, int Stride, bool kBiasLast>
void BandConvAct(int code, const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                 int ih, int iw, const float* weights, const float* bias, bool flag_bias,
                 const BandShape& s, float32x4_t act_c, ARMContext* ctx) {
  switch (code) {
    case kActRelu:
      return BandConv<K, Stride, kBiasLast, kActRelu>(din, dout, num, oc, oh, ow, ic, ih, iw,
                                                      weights, bias, flag_bias, s, act_c, ctx);
    case kActRelu6:
      return BandConv<K, Stride, kBiasLast, kActRelu6>(din, dout, num, oc, oh, ow, ic, ih, iw,
                                                       weights, bias, flag_bias, s, act_c, ctx);
    case kActLeakyRelu:
      return BandConv<K, Stride, kBiasLast, kActLeakyRelu>(din, dout, num, oc, oh, ow, ic, ih, iw,
                                                           weights, bias, flag_bias, s, act_c, ctx);
    default:
      return BandConv<K, Stride, kBiasLast, kActNone>(din, dout, num, oc, oh, ow, ic, ih, iw,
                                                      weights, bias, flag_bias, s, act_c, ctx);
  }
}

}  // namespace dw
}  // namespace zent
}  // namespace morvik
