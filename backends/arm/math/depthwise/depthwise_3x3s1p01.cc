// Depthwise 3x3 stride 1 for paddings 0 and 1, straight from the NCHW
// planes: rows outside the image read a zero row, and the blocks that reach
// past the left or right edge read a zero-filled copy of their window (or,
// on planes up to kBandedMaxWidth wide, a zero-bordered copy of the whole
// plane), so no load leaves the input, the zero row or the copy.
#include <omp.h>

#include <algorithm>
#include <cstring>

#include "backends/arm/math/depthwise/depthwise_3x3.h"
#include "backends/arm/math/depthwise/depthwise_helpers.h"

namespace morvik {
namespace zent {
namespace {

using dw::Act;

// Columns c .. c + 5 of a row as the three tap vectors of four outputs.
struct RowTaps {
  float32x4_t x0, x1, x2;
};

inline RowTaps LoadTaps6(const float* p) {
  const float32x4_t lo = vld1q_f32(p);
  const float32x4_t hi = vcombine_f32(vld1_f32(p + 4), vdup_n_f32(0.f));
  return {lo, vextq_f32(lo, hi, 1), vextq_f32(lo, hi, 2)};
}

// Adds one kernel row's three taps to acc, in tap order (kMiddleFirst: the
// middle tap first).
template <bool kMiddleFirst>
inline float32x4_t RowStep(float32x4_t acc, const RowTaps& x, const float32x4_t* kr) {
  if (kMiddleFirst) {
    acc = vfmaq_f32(acc, x.x1, kr[1]);
    acc = vfmaq_f32(acc, x.x0, kr[0]);
  } else {
    acc = vfmaq_f32(acc, x.x0, kr[0]);
    acc = vfmaq_f32(acc, x.x1, kr[1]);
  }
  return vfmaq_f32(acc, x.x2, kr[2]);
}

// A 4 x 4 output tile: rows[q] points at the window's first column in input
// row q (6 rows, 6 columns each). Output row r takes kernel rows 0, 1, 2
// from input rows r, r + 1, r + 2, each value starting at the bias. The
// first nrows rows are stored at out, stride ow.
template <int A, bool kMiddleFirst>
inline void Tile4x4(const float* const* rows, const float32x4_t* k, float32x4_t b,
                    float32x4_t act_c, float* out, int ow, int nrows) {
  const float32x4_t* k0 = k;
  const float32x4_t* k1 = k + 3;
  const float32x4_t* k2 = k + 6;
  float32x4_t a0 = b, a1 = b, a2 = b, a3 = b;
  RowTaps x = LoadTaps6(rows[0]);
  a0 = RowStep<kMiddleFirst>(a0, x, k0);
  x = LoadTaps6(rows[1]);
  a0 = RowStep<kMiddleFirst>(a0, x, k1);
  a1 = RowStep<kMiddleFirst>(a1, x, k0);
  x = LoadTaps6(rows[2]);
  a0 = RowStep<kMiddleFirst>(a0, x, k2);
  a1 = RowStep<kMiddleFirst>(a1, x, k1);
  a2 = RowStep<kMiddleFirst>(a2, x, k0);
  x = LoadTaps6(rows[3]);
  a1 = RowStep<kMiddleFirst>(a1, x, k2);
  a2 = RowStep<kMiddleFirst>(a2, x, k1);
  a3 = RowStep<kMiddleFirst>(a3, x, k0);
  x = LoadTaps6(rows[4]);
  a2 = RowStep<kMiddleFirst>(a2, x, k2);
  a3 = RowStep<kMiddleFirst>(a3, x, k1);
  x = LoadTaps6(rows[5]);
  a3 = RowStep<kMiddleFirst>(a3, x, k2);
  if (nrows == 4) {
    vst1q_f32(out, Act<A>(a0, act_c));
    vst1q_f32(out + ow, Act<A>(a1, act_c));
    vst1q_f32(out + 2 * ow, Act<A>(a2, act_c));
    vst1q_f32(out + 3 * ow, Act<A>(a3, act_c));
    return;
  }
  const float32x4_t acc[4] = {a0, a1, a2, a3};
  for (int r = 0; r < nrows; ++r) vst1q_f32(out + r * ow, Act<A>(acc[r], act_c));
}

// The tile whose window (columns col .. col + 5) crosses an image edge:
// columns outside [0, iw) read 0. rows[q] points at column 0.
template <int A, bool kMiddleFirst>
inline void EdgeTile(const float* const* rows, int col, int iw, const float32x4_t* k, float32x4_t b,
                     float32x4_t act_c, float* out, int ow, int nrows) {
  float win[6][8] = {};
  const float* w[6];
  const int lo = std::max(0, -col), hi = std::min(6, iw - col);
  for (int q = 0; q < 6; ++q) {
    if (hi > lo) std::memcpy(win[q] + lo, rows[q] + col + lo, sizeof(float) * (hi - lo));
    w[q] = win[q];
  }
  Tile4x4<A, kMiddleFirst>(w, k, b, act_c, out, ow, nrows);
}

// The plane from its band (rows at input column -P, band_w apart): per
// group of 4 output rows a first block (P = 1), t blocks of 4 columns and
// the final block at ow - 4 (P = 1 or r > 0). Arguments by value, so that
// the stores leave them in registers.
template <int P, int A>
void BandedPlane(const float* band, int band_w, float* out, const float32x4_t* k, float32x4_t b,
                 float32x4_t act_c, int oh, int ow, int t, int r) {
  for (int i = 0; i < oh; i += 4) {
    const int nrows = std::min(4, oh - i);
    float* orow = out + static_cast<int64_t>(i) * ow;
    // rows[q] at input column -P of input row i - P + q.
    const float* rows[6];
    for (int q = 0; q < 6; ++q) rows[q] = band + static_cast<int64_t>(i + q) * band_w;
    auto at = [&](int off, const float** rp) {
      for (int q = 0; q < 6; ++q) rp[q] = rows[q] + off;
    };
    const float* rp[6];
    int j = 0;
    if (P == 1) {
      Tile4x4<A, true>(rows, k, b, act_c, orow, ow, nrows);
      j = 4;
    }
    for (; j < 4 * t; j += 4) {
      at(j, rp);
      Tile4x4<A, false>(rp, k, b, act_c, orow + j, ow, nrows);
    }
    if (P == 1 || r > 0) {
      at(ow - 4, rp);
      Tile4x4<A, false>(rp, k, b, act_c, orow + ow - 4, ow, nrows);
    }
  }
}

// The plane read in place, the edge blocks from zero-filled copies of
// their windows; the same blocks as BandedPlane.
template <int P, int A>
void InPlacePlane(const float* in, float* out, const float32x4_t* k, float32x4_t b,
                  float32x4_t act_c, int ih, int iw, int oh, int ow, int t, int r,
                  const float* zero) {
  for (int i = 0; i < oh; i += 4) {
    const int nrows = std::min(4, oh - i);
    float* orow = out + static_cast<int64_t>(i) * ow;
    const float* rows[6];
    for (int q = 0; q < 6; ++q) rows[q] = dw::RowOrZero(in, i - P + q, ih, iw, zero);
    int j = 0;
    if (P == 1) {
      EdgeTile<A, true>(rows, -1, iw, k, b, act_c, orow, ow, nrows);
      j = 4;
    }
    for (; j < 4 * t; j += 4) {
      const float* rp[6];
      for (int q = 0; q < 6; ++q) rp[q] = rows[q] + j - P;
      Tile4x4<A, false>(rp, k, b, act_c, orow + j, ow, nrows);
    }
    if (P == 1 || r > 0) {
      EdgeTile<A, false>(rows, ow - 4 - P, iw, k, b, act_c, orow + ow - 4, ow, nrows);
    }
  }
}

// Rows of at least 4 outputs: groups of 4 output rows from 6 input rows;
// per group a first block (P = 1) with input column -1 as zero, blocks of 4
// columns, and a final block ending at the last column. Planes up to
// kBandedMaxWidth wide are first copied into a zero-bordered band (rows
// -P .. round_up(oh, 4) + 1 - P, columns -P .. ow + 1 - P), so the edge
// blocks read it in place; wider planes give the edge blocks a
// zero-filled copy of their window. Both read the same values.
template <int P, int A>
void Normal(float* dout, const float* din, const float* weights, const float* bias,
            float32x4_t act_c, bool flag_bias, int num, int ic, int ih, int iw, int oh, int ow,
            ARMContext* ctx) {
  const bool banded = iw <= dw::kBandedMaxWidth;
  const int band_w = ow + 2, band_h = dw::RoundUp4(oh) + 2;
  const int64_t band_size = static_cast<int64_t>(band_w) * band_h;
  const int64_t zero_size = iw + 6;
  const int64_t bands_size = banded ? dw::Threads(ctx) * band_size : 0;
  // The zero row, then the bands, their borders zero for every channel.
  float* zero = dw::ZeroRow(zero_size + bands_size, ctx);
  float* bands = zero + zero_size;
  int t = ow / 4, r = ow % 4;
  // The last column needs the right padding: the final block computes it.
  if (r == 0 && ow >= iw - 1 + P) {
    t -= 1;
    r = 4;
  }
  dw::ForEachPlainChannel<9>(din, dout, num, ic, ih, iw, oh, ow, weights, bias, flag_bias, ctx,
                             [&](const float* in, float* out, const float32x4_t* k, float32x4_t b) {
                               if (banded) {
                                 float* band = bands + omp_get_thread_num() * band_size;
                                 dw::CopyPlane(in, ih, iw, iw, band + P * band_w + P, band_w);
                                 BandedPlane<P, A>(band, band_w, out, k, b, act_c, oh, ow, t, r);
                               } else {
                                 InPlacePlane<P, A>(in, out, k, b, act_c, ih, iw, oh, ow, t, r,
                                                    zero);
                               }
                             });
}

// Rows of at most 4 outputs: pairs of output rows, each row one block of
// four values. The plane is first copied into a zero-bordered band of the
// thread's workspace: round_up(oh, 2) + 2 rows (input rows from -P) of 8
// floats (input columns -P .. 7 - P).
template <int P, int A>
void Narrow(float* dout, const float* din, const float* weights, const float* bias,
            float32x4_t act_c, bool flag_bias, int num, int ic, int ih, int iw, int oh, int ow,
            ARMContext* ctx) {
  constexpr int kBandW = 8;
  const int band_h = (oh + 1) / 2 * 2 + 2;
  const int64_t band_size = static_cast<int64_t>(kBandW) * band_h;
  const int64_t bands_size = dw::Threads(ctx) * band_size;
  float* bands = dw::ZeroRow(bands_size, ctx);
  dw::ForEachPlainChannel<9>(
      din, dout, num, ic, ih, iw, oh, ow, weights, bias, flag_bias, ctx,
      [&](const float* in, float* out, const float32x4_t* k, float32x4_t b) {
        float* band = bands + omp_get_thread_num() * band_size;
        dw::CopyPlane(in, std::min(ih, band_h - P), std::min(iw, kBandW - P), iw,
                      band + P * kBandW + P, kBandW);
        for (int i = 0; i < oh; i += 2) {
          for (int rr = 0; rr < 2 && i + rr < oh; ++rr) {
            auto x = [&](int R, int S) {
              return vld1q_f32(band + static_cast<int64_t>(i + rr + R) * kBandW + S);
            };
            float32x4_t v;
            if (P == 0) {
              // By kernel column: (c2 + c0) + c1, c2 starting at the bias.
              float32x4_t c0 = vmulq_f32(x(0, 0), k[0]);
              c0 = vfmaq_f32(c0, x(1, 0), k[3]);
              c0 = vfmaq_f32(c0, x(2, 0), k[6]);
              float32x4_t c1 = vmulq_f32(x(0, 1), k[1]);
              c1 = vfmaq_f32(c1, x(1, 1), k[4]);
              c1 = vfmaq_f32(c1, x(2, 1), k[7]);
              float32x4_t c2 = vfmaq_f32(b, x(0, 2), k[2]);
              c2 = vfmaq_f32(c2, x(1, 2), k[5]);
              c2 = vfmaq_f32(c2, x(2, 2), k[8]);
              v = vaddq_f32(vaddq_f32(c2, c0), c1);
            } else {
              // By kernel row, the middle tap first: ((q0 + q1) + q2) + b.
              float32x4_t q[3];
              for (int R = 0; R < 3; ++R) {
                q[R] = vmulq_f32(x(R, 1), k[3 * R + 1]);
                q[R] = vfmaq_f32(q[R], x(R, 0), k[3 * R]);
                q[R] = vfmaq_f32(q[R], x(R, 2), k[3 * R + 2]);
              }
              v = vaddq_f32(vaddq_f32(vaddq_f32(q[0], q[1]), q[2]), b);
            }
            dw::StoreLanes(out + static_cast<int64_t>(i + rr) * ow, Act<A>(v, act_c), ow);
          }
        }
      });
}

}  // namespace

void conv_depthwise_3x3s1_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx) {
  (void)oc;
  const int pad = geom.pad_top;
  const bool flag_bias = geom.flag_bias;
  const FusedActivation& act_param = geom.act;
  const int narrow_below[2] = {6, 5};
  dw::RunSmallPadForm(
      [](auto p, auto n, auto a) -> dw::SmallPadForm {
        return n ? &Narrow<decltype(p)::value, decltype(a)::value>
                 : &Normal<decltype(p)::value, decltype(a)::value>;
      },
      pad, narrow_below, act_param, dout, din, weights, bias, flag_bias, num, ic, ih, iw, oh, ow,
      ctx);
}

}  // namespace zent
}  // namespace morvik
