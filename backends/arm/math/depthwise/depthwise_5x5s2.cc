// Depthwise 5x5 stride 2: the padding-2 routine on a zero-bordered copy of
// each plane, and the any-padding routine on c4 bands (see
// depthwise_band.h).
#include <omp.h>

#include <algorithm>
#include <type_traits>

#include "backends/arm/math/depthwise/depthwise_5x5.h"
#include "backends/arm/math/depthwise/depthwise_band.h"
#include "backends/arm/math/depthwise/depthwise_helpers.h"

namespace morvik {
namespace zent {
namespace {

using dw::Act;

// Copies `rows` x `cols` of a plane whose rows are `stride` floats apart
// into a band whose rows are `dst_stride` floats apart, each band row split
// into its even columns at [0, half) and its odd ones at [half, 2 half):
// input column x goes to band column x + 2, so to even slot x / 2 + 1 or odd
// slot (x - 1) / 2 + 1. Writes only those slots (the border the routine
// zeroes once stays zero) and reads nothing outside the rows x cols values.
// Rows of at least 8 columns (the routine takes iw > 16): 8 columns a step,
// the last step over the row's last 8, rewriting some of the step before.
inline void CopyPlaneSplit(const float* in, int rows, int cols, int stride, float* dst,
                           int dst_stride, int half) {
  for (int y = 0; y < rows; ++y) {
    const float* src = in + static_cast<int64_t>(y) * stride;
    float* even = dst + static_cast<int64_t>(y) * dst_stride + 1;
    float* odd = even + half;
    // Columns x .. x + 7: from an odd x the first of each pair is odd.
    const auto split8 = [&](int x) {
      const float32x4_t lo = vld1q_f32(src + x), hi = vld1q_f32(src + x + 4);
      const bool odd_start = x % 2 != 0;
      vst1q_f32((odd_start ? odd : even) + x / 2, vuzp1q_f32(lo, hi));
      vst1q_f32(odd_start ? even + x / 2 + 1 : odd + x / 2, vuzp2q_f32(lo, hi));
    };
    int x = 0;
    for (; x + 8 <= cols; x += 8) split8(x);
    if (x < cols) split8(cols - 8);
  }
}

// Eight outputs of each of R output rows (1 or 2) from band rows[0 ..
// 2 R + 2]: output row q reads band rows 2 q .. 2 q + 4, so a pair shares
// three, and each loaded row feeds both. rows[j] points at the even half of
// band row j at the block's first output column, rows[j] + odd at its odd
// half: tap s of output c reads even slot c + s / 2 for an even s, odd slot
// c + (s - 1) / 2 for an odd one, so every tap vector is one load (even
// slots 0 .. 9, odd ones 0 .. 8 are read). Lanes hold outputs {0 .. 3} and
// {4 .. 7}. Each output has two partial sums: one from the bias over kernel
// rows 0 and 2 and the even taps of row 4, one from zero over rows 1 and 3
// and the odd taps of row 4, each in kernel-row then tap order.
template <int A, int R>
inline void Block8(const float* const* rows, int64_t odd, const float32x4_t* k, float32x4_t b,
                   float32x4_t act_c, float* const* out) {
  // [row][outputs 0 .. 3, 4 .. 7]
  float32x4_t a[R][2], z[R][2];
  MORVIK_UNROLL(2)
  for (int q = 0; q < R; ++q) {
    a[q][0] = a[q][1] = b;
    z[q][0] = z[q][1] = vdupq_n_f32(0.f);
  }
  MORVIK_UNROLL(7)
  for (int j = 0; j < 2 * R + 3; ++j) {
    const float* e = rows[j];
    const float* o = e + odd;
    // x[h][s]: tap s of outputs 4 h .. 4 h + 3.
    const float32x4_t x[2][5] = {
        {vld1q_f32(e), vld1q_f32(o), vld1q_f32(e + 1), vld1q_f32(o + 1), vld1q_f32(e + 2)},
        {vld1q_f32(e + 4), vld1q_f32(o + 4), vld1q_f32(e + 5), vld1q_f32(o + 5), vld1q_f32(e + 6)},
    };
    MORVIK_UNROLL(2)
    for (int q = 0; q < R; ++q) {
      const int r = j - 2 * q;  // the kernel row of band row j for output row q
      if (r < 0 || r >= 5) continue;
      MORVIK_UNROLL(5)
      for (int s = 0; s < 5; ++s) {
        float32x4_t* acc = r % 2 == 0 && (r != 4 || s % 2 == 0) ? a[q] : z[q];
        acc[0] = vfmaq_f32(acc[0], x[0][s], k[5 * r + s]);
        acc[1] = vfmaq_f32(acc[1], x[1][s], k[5 * r + s]);
      }
    }
  }
  MORVIK_UNROLL(2)
  for (int q = 0; q < R; ++q) {
    vst1q_f32(out[q], Act<A>(vaddq_f32(z[q][0], a[q][0]), act_c));
    vst1q_f32(out[q] + 4, Act<A>(vaddq_f32(z[q][1], a[q][1]), act_c));
  }
}

// Each channel's plane is first copied into a zero-bordered band of the
// thread's workspace (rows -2 .. 2 oh, columns -2 .. 2 ow + 3, each row
// split into its even and odd columns, half = round_up(ow + 3, 4) slots of
// each), so that every block reads it in place: rows above and below the
// image are the band's zero rows, columns past it its zero border. Bands
// start 3 floats past a 16-byte boundary and their rows and halves are
// multiples of 4 floats, so that slot 1 of every half row, where the copy
// starts, is 16-byte aligned. Output rows go in pairs, an odd last row
// alone.
template <int A>
void Conv5x5s2p2(float* dout, const float* din, const float* weights, const float* bias,
                 bool flag_bias, int num, int oh, int ow, int ic, int ih, int iw, float32x4_t act_c,
                 ARMContext* ctx) {
  const int half = dw::RoundUp4(ow + 3), band_w = 2 * half, band_h = 2 * oh + 3;
  // Each band with its 3 leading floats, rounded up to 16 bytes.
  const int64_t band_stride = dw::SliceStride<float>(static_cast<int64_t>(band_w) * band_h + 4);
  // The bands, their borders zero for every channel.
  float* bands = dw::ZeroRow(dw::Threads(ctx) * band_stride, ctx);
  // Column plan: the left-edge block gives outputs 0 to 7, B steady blocks
  // the next 8 B, a final block [ow - 8, ow) the rest.
  int B = ow / 8 - 2;
  if (iw - 14 - 16 * B > 18) B += 1;
  B = std::max(0, std::min(B, (ow - 8) / 8));
  const bool final_block = 8 + 8 * B < ow;
  dw::ForEachPlainChannel<25>(
      din, dout, num, ic, ih, iw, oh, ow, weights, bias, flag_bias, ctx,
      [&](const float* in, float* out, const float32x4_t* k, float32x4_t b) {
        float* band = bands + omp_get_thread_num() * band_stride + 3;
        CopyPlaneSplit(in, std::min(ih, band_h - 2), std::min(iw, 2 * ow + 2), iw,
                       band + 2 * band_w, band_w, half);
        // rows[j]: the even half of band row 2 i + j (input row 2 i - 2 + j).
        const auto pass = [&](auto rows_per_pass, int i) {
          constexpr int R = decltype(rows_per_pass)::value;
          const float* rows[2 * R + 3];
          for (int j = 0; j < 2 * R + 3; ++j) {
            rows[j] = band + static_cast<int64_t>(2 * i + j) * band_w;
          }
          float* orow[R];
          for (int q = 0; q < R; ++q) orow[q] = out + static_cast<int64_t>(i + q) * ow;
          Block8<A, R>(rows, half, k, b, act_c, orow);
          const float* rp[2 * R + 3];
          float* op[R];
          for (int s = 0; s < B; ++s) {
            for (int j = 0; j < 2 * R + 3; ++j) rp[j] = rows[j] + 8 * s + 8;
            for (int q = 0; q < R; ++q) op[q] = orow[q] + 8 * s + 8;
            Block8<A, R>(rp, half, k, b, act_c, op);
          }
          if (final_block) {
            for (int j = 0; j < 2 * R + 3; ++j) rp[j] = rows[j] + ow - 8;
            for (int q = 0; q < R; ++q) op[q] = orow[q] + ow - 8;
            Block8<A, R>(rp, half, k, b, act_c, op);
          }
        };
        int i = 0;
        for (; i + 1 < oh; i += 2) pass(std::integral_constant<int, 2>(), i);
        if (i < oh) pass(std::integral_constant<int, 1>(), i);
      });
}

}  // namespace

void conv_depthwise_5x5s2p2_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                                 int ic, int ih, int iw, const float* weights, const float* bias,
                                 const ConvGeometry& geom, ARMContext* ctx) {
  (void)oc;
  const bool flag_bias = geom.flag_bias;
  const FusedActivation act(geom.act);
  const int code = dw::FusedCode(act, /*allow_leaky=*/false);
  const float32x4_t c = dw::ActConstant(act, code);
  switch (code) {
    case kActRelu:
      return Conv5x5s2p2<kActRelu>(dout, din, weights, bias, flag_bias, num, oh, ow, ic, ih, iw, c,
                                   ctx);
    case kActRelu6:
      return Conv5x5s2p2<kActRelu6>(dout, din, weights, bias, flag_bias, num, oh, ow, ic, ih, iw, c,
                                    ctx);
    default:
      return Conv5x5s2p2<kActNone>(dout, din, weights, bias, flag_bias, num, oh, ow, ic, ih, iw, c,
                                   ctx);
  }
}

void conv_depthwise_5x5s2_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx) {
  const FusedActivation& act = geom.act;
  const int code = dw::FusedCode(act);
  // Band: 2 oh + 3 rows of round_up(2 ow + 3, 4) pixels.
  const dw::BandShape s{dw::RoundUp4(2 * ow + 3), 2 * oh + 3, geom.pad_top,
                        geom.pad_left};
  dw::BandConvAct<5, 2, false>(code, din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias,
                               geom.flag_bias, s, dw::ActConstant(act, code), ctx);
}

}  // namespace zent
}  // namespace morvik
