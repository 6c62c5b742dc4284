// Depthwise 3x3 stride 1 and 2 for any padding, on c4 bands (see
// depthwise_band.h).
#include "backends/arm/math/depthwise/depthwise_3x3.h"
#include "backends/arm/math/depthwise/depthwise_band.h"

namespace morvik {
namespace zent {

void conv_3x3s1_depthwise_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx) {
  const FusedActivation& act_param = geom.act;
  const int code = dw::FusedCode(act_param);
  // Band: oh + 2 rows of round_up(ow + 2, 4) pixels; each pixel is the
  // product of the first tap, eight fused taps, then the bias.
  const dw::BandShape s{dw::RoundUp4(ow + 2), oh + 2, geom.pad_top, geom.pad_left};
  dw::BandConvAct<3, 1, true>(code, din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias,
                              geom.flag_bias, s, dw::ActConstant(act_param, code), ctx);
}

void conv_3x3s2_depthwise_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx) {
  const FusedActivation& act = geom.act;
  const int code = dw::FusedCode(act);
  // Band: 2 oh + 1 rows of round_up(2 ow + 1, 4) pixels; each pixel starts
  // at the bias and takes the nine taps.
  const dw::BandShape s{dw::RoundUp4(2 * ow + 1), 2 * oh + 1, geom.pad_top,
                        geom.pad_left};
  dw::BandConvAct<3, 2, false>(code, din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias,
                               geom.flag_bias, s, dw::ActConstant(act, code), ctx);
}

}  // namespace zent
}  // namespace morvik
