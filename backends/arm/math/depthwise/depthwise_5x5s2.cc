// Depthwise 5x5 stride 2: the padding-2 routine on a zero-bordered copy of
// each plane, and the any-padding routine on c4 bands (see
// depthwise_band.h).
#include <omp.h>

#include <algorithm>

#include "backends/arm/math/depthwise/depthwise_5x5.h"
#include "backends/arm/math/depthwise/depthwise_band.h"
#include "backends/arm/math/depthwise/depthwise_helpers.h"

namespace morvik {
namespace zent {
namespace {

using dw::Act;

// Eight outputs of one row: rows[r] points at the block's first input
// column in input row r, and columns 0 .. 19 of each are read (the
// twentieth feeds only lanes no output uses). Two partial sums: one from
// the bias over kernel rows 0 and 2 and the even taps of row 4, one from
// zero over rows 1 and 3 and the odd taps of row 4.
template <int A>
inline void Block8(const float* const* rows, const float32x4_t* k, float32x4_t b, float32x4_t act_c,
                   float* out) {
  float32x4_t a[2] = {b, b};
  float32x4_t z[2] = {vdupq_n_f32(0.f), vdupq_n_f32(0.f)};
  MORVIK_UNROLL(5)
  for (int r = 0; r < 5; ++r) {
    const float* p = rows[r];
    const float32x4x2_t lo = vld2q_f32(p);
    const float32x4x2_t hi = vld2q_f32(p + 8);
    // Columns 16 .. 19 as {16, 18, 0, 0} and {17, 19, 0, 0}; lanes past the
    // first two of te and the first of to reach no output.
    const float32x4_t t = vld1q_f32(p + 16);
    const float32x4_t te = vuzp1q_f32(t, vdupq_n_f32(0.f));
    const float32x4_t to = vuzp2q_f32(t, vdupq_n_f32(0.f));
    // Tap s of output x reads column 2 x + s.
    const float32x4_t x[5][2] = {
        {lo.val[0], hi.val[0]},
        {lo.val[1], hi.val[1]},
        {vextq_f32(lo.val[0], hi.val[0], 1), vextq_f32(hi.val[0], te, 1)},
        {vextq_f32(lo.val[1], hi.val[1], 1), vextq_f32(hi.val[1], to, 1)},
        {vextq_f32(lo.val[0], hi.val[0], 2), vextq_f32(hi.val[0], te, 2)},
    };
    MORVIK_UNROLL(5)
    for (int s = 0; s < 5; ++s) {
      float32x4_t* acc = r % 2 == 0 && (r != 4 || s % 2 == 0) ? a : z;
      acc[0] = vfmaq_f32(acc[0], x[s][0], k[5 * r + s]);
      acc[1] = vfmaq_f32(acc[1], x[s][1], k[5 * r + s]);
    }
  }
  vst1q_f32(out, Act<A>(vaddq_f32(z[0], a[0]), act_c));
  vst1q_f32(out + 4, Act<A>(vaddq_f32(z[1], a[1]), act_c));
}

// Each channel's plane is first copied into a zero-bordered band of the
// thread's workspace (rows -2 .. 2 oh, columns -2 .. 2 ow + 1), so that
// every block reads it in place: rows above and below the image are the
// band's zero rows, columns past it its zero border.
template <int A>
void Conv5x5s2p2(float* dout, const float* din, const float* weights, const float* bias,
                 bool flag_bias, int num, int oh, int ow, int ic, int ih, int iw, float32x4_t act_c,
                 ARMContext* ctx) {
  const int band_w = 2 * ow + 4, band_h = 2 * oh + 3;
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
        dw::CopyPlane(in, std::min(ih, band_h - 2), std::min(iw, band_w - 2), iw,
                      band + 2 * band_w + 2, band_w);
        for (int i = 0; i < oh; ++i) {
          float* orow = out + static_cast<int64_t>(i) * ow;
          // rows[r] at input column -2 of input row 2 i - 2 + r.
          const float* rows[5];
          for (int r = 0; r < 5; ++r) rows[r] = band + static_cast<int64_t>(2 * i + r) * band_w;
          Block8<A>(rows, k, b, act_c, orow);
          const float* rp[5];
          for (int s = 0; s < B; ++s) {
            for (int r = 0; r < 5; ++r) rp[r] = rows[r] + 16 * s + 16;
            Block8<A>(rp, k, b, act_c, orow + 8 * s + 8);
          }
          if (final_block) {
            for (int r = 0; r < 5; ++r) rp[r] = rows[r] + 2 * (ow - 8);
            Block8<A>(rp, k, b, act_c, orow + ow - 8);
          }
        }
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
