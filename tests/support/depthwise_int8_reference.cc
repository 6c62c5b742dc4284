/*
 * Computes an int8 depthwise convolution with exact integer sums and one float step per output
 * element. For int8 output that float step works in units of output_scale: the multiplier, the
 * bias and the activation constants are divided by it first, so only the conversion to int8 is
 * left at the end.
 */
#include "tests/support/depthwise_int8_reference.h"

#include <cmath>

#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace test {

std::vector<float> NaiveDepthwiseInt8(const DepthwiseInt8Layer& l, const std::vector<int8_t>& in,
                                      const std::vector<int8_t>& filter, bool int8_out) {
  const ConvShape& c = l.shape;
  const float inv = 1.f / l.output_scale;
  FusedActivation act = l.act;
  // The clip is a real value and has to move to output units: 6 at an output_scale of 0.5 becomes
  // 12.
  if (int8_out && act.active_type == ActivationType::kRelu6) {
    act.relu_clipped_coef /= l.output_scale;
  }
  // x * clamp(x + offset, 0, threshold) / scale keeps its form in output units when all three
  // constants are divided.
  if (int8_out && act.active_type == ActivationType::kHardSwish) {
    act.hard_swish_threshold /= l.output_scale;
    act.hard_swish_scale /= l.output_scale;
    act.hard_swish_offset /= l.output_scale;
  }
  const int oh = c.oh(), ow = c.ow(), k = c.kh;
  std::vector<float> out;
  out.reserve(c.out_size());
  for (int n = 0; n < c.num; ++n) {
    for (int ch = 0; ch < c.oc; ++ch) {
      const float ws = l.weight_scale[l.weight_scale.size() == 1 ? 0 : ch];
      const float scale = int8_out ? ws * l.input_scale * inv : ws * l.input_scale;
      const float b = l.bias == nullptr ? 0.f : int8_out ? l.bias[ch] * inv : l.bias[ch];
      for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
          int32_t acc = 0;
          for (int kh = 0; kh < k; ++kh) {
            for (int kw = 0; kw < k; ++kw) {
              const int iy = y * c.sh - c.pt + kh, ix = x * c.sw - c.pl + kw;
              // Padding counts as zero, so these taps add nothing.
              if (iy < 0 || iy >= c.ih || ix < 0 || ix >= c.iw) continue;
              acc += in[((static_cast<size_t>(n) * c.ic + ch) * c.ih + iy) * c.iw + ix] *
                     filter[(ch * k + kh) * k + kw];
            }
          }
          // fma rounds once, after adding the bias; a separate multiply and add could differ in
          // the last bit.
          const float v = RefActivation(std::fma(static_cast<float>(acc), scale, b), act);
          out.push_back(int8_out ? static_cast<float>(RefInt8(v)) : v);
        }
      }
    }
  }
  return out;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
