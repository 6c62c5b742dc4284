// The any-padding depthwise routines: per image, one parallel loop over
// blocks of 4 channels; the thread copies the block's input planes into a
// c4 band of its own workspace slice, whose zero border it clears with its
// first block and keeps for the others, then computes the
// output rows from the band in pairs, blocks of 4 columns, K x K taps at
// stride `Stride`, and stores the valid columns of the real channels.
//
// Workspace, in floats from its start: a zero row of band_w floats (the
// packer's source for missing channels), then one band of
// 4 * band_h * band_w floats per thread of the team, SliceStride apart.
// The routine reserves exactly that before taking it. band_w must cover
// Stride * (ow - 1) + K pixels and band_h Stride * (oh - 1) + K rows, so
// that no tap of a stored output leaves the band; outputs past ow are not
// computed.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "backends/arm/math/depthwise/depthwise_band_pack.h"
#include "backends/arm/math/depthwise/depthwise_helpers.h"

namespace morvik {
namespace zent {
namespace dw {

inline int64_t BandWorkspaceFloats(const BandShape& s, int threads) {
  return s.band_w + threads * SliceStride<float>(4 * static_cast<int64_t>(s.band_h) * s.band_w);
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
  const int64_t band_stride = SliceStride<float>(4 * static_cast<int64_t>(s.band_h) * s.band_w);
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
      float* band = bands + omp_get_thread_num() * band_stride;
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
