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

// Eight outputs of each of R output rows (1 or 2) from band rows[0 ..
// 2 R + 2]: output row q reads band rows 2 q .. 2 q + 4, so a pair shares
// three, and each loaded row feeds both. rows[j] points at the block's
// first input column in band row j; columns 0 .. 21 are read (those past
// 18 feed no output). Lanes hold the even outputs {0, 2, 4, 6} and the odd
// ones {1, 3, 5, 7}, stored interleaved. Each output has two partial sums:
// one from the bias over kernel rows 0 and 2 and the even taps of row 4,
// one from zero over rows 1 and 3 and the odd taps of row 4, each in
// kernel-row then tap order.
template <int A, int R>
inline void Block8(const float* const* rows, const float32x4_t* k, float32x4_t b, float32x4_t act_c,
                   float* const* out) {
  // [row][even, odd]
  float32x4_t a[R][2], z[R][2];
  MORVIK_UNROLL(2)
  for (int q = 0; q < R; ++q) {
    a[q][0] = a[q][1] = b;
    z[q][0] = z[q][1] = vdupq_n_f32(0.f);
  }
  MORVIK_UNROLL(7)
  for (int j = 0; j < 2 * R + 3; ++j) {
    const float* p = rows[j];
    const float32x4x4_t c = vld4q_f32(p);
    // x[t] = {p[t], p[t + 4], p[t + 8], p[t + 12]} for t < 4, and
    // {p[t], .., p[t + 12]} from columns 4 .. 18 for t >= 4: tap s of the
    // even outputs reads x[s], of the odd ones x[s + 2].
    const float32x4_t x[7] = {
        c.val[0],
        c.val[1],
        c.val[2],
        c.val[3],
        vextq_f32(c.val[0], vld1q_f32(p + 16), 1),
        vextq_f32(c.val[1], vld1q_f32(p + 17), 1),
        vextq_f32(c.val[2], vld1q_f32(p + 18), 1),
    };
    MORVIK_UNROLL(2)
    for (int q = 0; q < R; ++q) {
      const int r = j - 2 * q;  // the kernel row of band row j for output row q
      if (r < 0 || r >= 5) continue;
      MORVIK_UNROLL(5)
      for (int s = 0; s < 5; ++s) {
        float32x4_t* acc = r % 2 == 0 && (r != 4 || s % 2 == 0) ? a[q] : z[q];
        acc[0] = vfmaq_f32(acc[0], x[s], k[5 * r + s]);
        acc[1] = vfmaq_f32(acc[1], x[s + 2], k[5 * r + s]);
      }
    }
  }
  MORVIK_UNROLL(2)
  for (int q = 0; q < R; ++q) {
    const float32x4x2_t v = {
        {Act<A>(vaddq_f32(z[q][0], a[q][0]), act_c), Act<A>(vaddq_f32(z[q][1], a[q][1]), act_c)}};
    vst2q_f32(out[q], v);
  }
}

// Each channel's plane is first copied into a zero-bordered band of the
// thread's workspace (rows -2 .. 2 oh, columns -2 .. 2 ow + 3), so that
// every block reads it in place: rows above and below the image are the
// band's zero rows, columns past it its zero border. Output rows go in
// pairs, an odd last row alone.
template <int A>
void Conv5x5s2p2(float* dout, const float* din, const float* weights, const float* bias,
                 bool flag_bias, int num, int oh, int ow, int ic, int ih, int iw, float32x4_t act_c,
                 ARMContext* ctx) {
  const int band_w = 2 * ow + 6, band_h = 2 * oh + 3;
  const int64_t band_size = static_cast<int64_t>(band_w) * band_h;
  // The bands, their borders zero for every channel.
  float* bands = dw::ZeroRow(dw::Threads(ctx) * band_size, ctx);
  // Column plan: the left-edge block gives outputs 0 to 7, B steady blocks
  // the next 8 B, a final block [ow - 8, ow) the rest.
  int B = ow / 8 - 2;
  if (iw - 14 - 16 * B > 18) B += 1;
  B = std::max(0, std::min(B, (ow - 8) / 8));
  const bool final_block = 8 + 8 * B < ow;
  dw::ForEachPlainChannel<25>(
      din, dout, num, ic, ih, iw, oh, ow, weights, bias, flag_bias, ctx,
      [&](const float* in, float* out, const float32x4_t* k, float32x4_t b) {
        float* band = bands + omp_get_thread_num() * band_size;
        dw::CopyPlane(in, std::min(ih, band_h - 2), std::min(iw, 2 * ow + 2), iw,
                      band + 2 * band_w + 2, band_w);
        // rows[j] at input column -2 of input row 2 i - 2 + j.
        const auto pass = [&](auto rows_per_pass, int i) {
          constexpr int R = decltype(rows_per_pass)::value;
          const float* rows[2 * R + 3];
          for (int j = 0; j < 2 * R + 3; ++j) {
            rows[j] = band + static_cast<int64_t>(2 * i + j) * band_w;
          }
          float* orow[R];
          for (int q = 0; q < R; ++q) orow[q] = out + static_cast<int64_t>(i + q) * ow;
          Block8<A, R>(rows, k, b, act_c, orow);
          const float* rp[2 * R + 3];
          float* op[R];
          for (int s = 0; s < B; ++s) {
            for (int j = 0; j < 2 * R + 3; ++j) rp[j] = rows[j] + 16 * s + 16;
            for (int q = 0; q < R; ++q) op[q] = orow[q] + 8 * s + 8;
            Block8<A, R>(rp, k, b, act_c, op);
          }
          if (final_block) {
            for (int j = 0; j < 2 * R + 3; ++j) rp[j] = rows[j] + 2 * (ow - 8);
            for (int q = 0; q < R; ++q) op[q] = orow[q] + ow - 8;
            Block8<A, R>(rp, k, b, act_c, op);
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
