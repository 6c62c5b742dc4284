// The int8 depthwise convolution of a quantised layer written out plainly:
// exact int32 sums of the int8 products, the channel multiplier
// weight_scale * input_scale (times 1 / output_scale for int8 output), the
// bias (times 1 / output_scale for int8 output), the activation (relu6
// clip and hard_swish values divided by output_scale for int8 output),
// then for int8 output the int8 output rule.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "tests/support/conv_reference.h"

namespace morvik {
namespace zent {
namespace test {

struct DepthwiseInt8Layer {
  ConvShape shape;                  // ic = oc = groups, kh = kw
  std::vector<float> weight_scale;  // one, or one per channel
  float input_scale{1.f}, output_scale{1.f};
  const float* bias{nullptr};  // oc values, or null
  FusedActivation act;
};

// Output elements num x oc x oh x ow as float (int8_out false) or as the
// int8 values (int8_out true) stored in floats.
std::vector<float> NaiveDepthwiseInt8(const DepthwiseInt8Layer& l, const std::vector<int8_t>& in,
                                      const std::vector<int8_t>& filter, bool int8_out);

}  // namespace test
}  // namespace zent
}  // namespace morvik
