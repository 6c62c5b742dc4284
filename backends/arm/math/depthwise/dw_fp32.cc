#include "backends/arm/math/depthwise/dw_fp32.h"

#include <vector>

#include "backends/arm/math/depthwise/depthwise_3x3.h"
#include "backends/arm/math/depthwise/depthwise_5x5.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

bool conv_depthwise_fp32_raw_weights(int kernel, const ConvGeometry& geom, int iw) {
  const int top = geom.pad_top, bottom = geom.pad_bottom, left = geom.pad_left,
            right = geom.pad_right;
  auto small = [](int v) { return v == 0 || v == 1; };
  if (kernel == 3) return top == left && small(top) && small(bottom) && small(right);
  if (kernel == 5) {
    return geom.stride_w == 2 && top == 2 && left == 2 && iw > 16 &&
           static_cast<int>(geom.act.active_type) <= 3;
  }
  return false;
}

void conv_depthwise_3x3_fp32(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                             const float* /*scale*/) {
  const int stride = geom.stride_w;
  const bool raw = conv_depthwise_fp32_raw_weights(3, geom, iw);
  const int pad_top = geom.pad_top;
  const bool flag_bias = geom.flag_bias;
  const FusedActivation& act = geom.act;
  if (stride == 1) {
    if (raw) {
      conv_depthwise_3x3s1_fp32(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, pad_top,
                                flag_bias, act, ctx);
    } else {
      conv_3x3s1_depthwise_fp32(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, geom, act,
                                ctx);
    }
  } else if (stride == 2) {
    if (raw) {
      conv_depthwise_3x3s2_fp32(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, pad_top,
                                flag_bias, act, ctx);
    } else {
      conv_3x3s2_depthwise_fp32(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, geom, act,
                                ctx);
    }
  } else {
    LOG(FATAL) << "fp32 depthwise conv3x3 stride: " << stride << " unsupported";
  }
}

void conv_depthwise_5x5_fp32(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                             const float* /*scale*/) {
  const int stride = geom.stride_w;
  const bool flag_bias = geom.flag_bias;
  if (stride == 1) {
    conv_depthwise_5x5s1_fp32(dout, din, weights, bias, flag_bias, num, ic, ih, iw, oh, ow,
                              geom.pad_left, geom.pad_top, geom, ctx);
  } else if (stride == 2) {
    if (conv_depthwise_fp32_raw_weights(5, geom, iw)) {
      conv_depthwise_5x5s2p2_fp32(dout, din, weights, bias, flag_bias, num, oc, oh, ow, ic, ih, iw,
                                  geom, ctx);
    } else {
      conv_depthwise_5x5s2_fp32(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, geom,
                                geom.act, ctx);
    }
  } else {
    LOG(FATAL) << "unsupport this type 5x5 dw conv";
  }
}

}  // namespace zent
}  // namespace morvik
