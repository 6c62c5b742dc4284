/*
 * Routes float depthwise convolutions with 3x3 and 5x5 kernels to the routine that fits their
 * stride, padding and, for 5x5, input width and activation. conv_depthwise_fp32_raw_weights is the
 * shared test: the entry points use it to choose between two routines for the same stride. The
 * weights pointer is passed on unchanged either way, so its layout must already suit the routine
 * this test selects.
 */
#include "backends/arm/math/conv_depthwise.h"

#include <vector>

#include "backends/arm/math/conv_depthwise_3x3.h"
#include "backends/arm/math/conv_depthwise_5x5.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {

bool conv_depthwise_fp32_raw_weights(int kernel, const operators::ConvParam& param, int iw) {
  const std::vector<int32_t>& p = *param.paddings;
  const int top = p[0], bottom = p[1], left = p[2], right = p[3];
  auto small = [](int v) { return v == 0 || v == 1; };
  // right and bottom may differ from the leading pads. Paddings {1, 0, 1, 0} pass, while {0, 1, 1,
  // 1} fail because top and left differ.
  if (kernel == 3) return top == left && small(top) && small(bottom) && small(right);
  if (kernel == 5) {
    // Bottom and right paddings play no part here. The width bound is strict, so 16 fails and 17
    // passes, and the activation is compared by its enumerator's number, which ties this line to
    // the enum's order.
    return param.strides[1] == 2 && top == 2 && left == 2 && iw > 16 &&
           static_cast<int>(param.activation_param.active_type) <= 3;
  }
  return false;
}

void conv_depthwise_3x3_fp32(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const float* weights, const float* bias,
                             const operators::ConvParam& param, Context<TargetType::kARM>* ctx,
                             const float* /*scale*/) {
  // Only the second stride entry is read, so callers must pass equal strides.
  const int stride = param.strides[1];
  const bool raw = conv_depthwise_fp32_raw_weights(3, param, iw);
  // The raw routines take this one value for the leading padding; the test above has made sure
  // that left equals top.
  const int pad_top = (*param.paddings)[0];
  // Taken from the parameter record, not from the bias pointer, so the two must agree.
  const bool flag_bias = param.bias != nullptr;
  const operators::ActivationParam& act = param.activation_param;
  if (stride == 1) {
    if (raw) {
      conv_depthwise_3x3s1_fp32(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, pad_top,
                                flag_bias, act, ctx);
    } else {
      conv_3x3s1_depthwise_fp32(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, param, act,
                                ctx);
    }
  } else if (stride == 2) {
    if (raw) {
      conv_depthwise_3x3s2_fp32(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, pad_top,
                                flag_bias, act, ctx);
    } else {
      conv_3x3s2_depthwise_fp32(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, param, act,
                                ctx);
    }
  } else {
    // Strides other than 1 and 2 end in a fatal log, with nothing written to dout.
    LOG(FATAL) << "fp32 depthwise conv3x3 stride: " << stride << " unsupported";
  }
}

void conv_depthwise_5x5_fp32(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const float* weights, const float* bias,
                             const operators::ConvParam& param, Context<TargetType::kARM>* ctx,
                             const float* /*scale*/) {
  const int stride = param.strides[1];
  const std::vector<int32_t>& pads = *param.paddings;
  const bool flag_bias = param.bias != nullptr;
  if (stride == 1) {
    // This call puts dout before din and the left padding, pads[2], before the top one, pads[0].
    // Stride 1 has a single routine, so the raw-weights test is not asked.
    conv_depthwise_5x5s1_fp32(dout, din, weights, bias, flag_bias, num, ic, ih, iw, oh, ow, pads[2],
                              pads[0], param, ctx);
  } else if (stride == 2) {
    if (conv_depthwise_fp32_raw_weights(5, param, iw)) {
      conv_depthwise_5x5s2p2_fp32(dout, din, weights, bias, flag_bias, num, oc, oh, ow, ic, ih, iw,
                                  param, ctx);
    } else {
      conv_depthwise_5x5s2_fp32(din, dout, num, oc, oh, ow, ic, ih, iw, weights, bias, param,
                                param.activation_param, ctx);
    }
  } else {
    LOG(FATAL) << "unsupport this type 5x5 dw conv";
  }
}

}  // namespace zent
}  // namespace morvik
