// The int8 convolution written out: exact int32 sums over the loops of
// NaiveConv, and the output stage of the int8 routines per output channel.
//
//   auto acc = NaiveConvInt8(c, in, w);
//   auto want = ConvInt8Out<int8_t>(c, acc, 1, scale, bias.data(), act);
#pragma once

#include <cstdint>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "tests/support/conv_reference.h"

namespace morvik {
namespace zent {
namespace test {

// in: num x ic x ih x iw, w: oc x (ic / groups) x kh x kw, int8; the sums in
// NCHW output order.
std::vector<int32_t> NaiveConvInt8(const ConvShape& c, const std::vector<int8_t>& in,
                                   const std::vector<int8_t>& w);

// Each output act(fma(float(gain * acc), scale[o], bias[o])) (gain * acc
// wrapping in int32; bias 0 when null), as float or by the int8 output rule.
template <typename T>
std::vector<T> ConvInt8Out(const ConvShape& c, const std::vector<int32_t>& acc, int gain,
                           const std::vector<float>& scale, const float* bias,
                           const FusedActivation& act);

}  // namespace test
}  // namespace zent
}  // namespace morvik
