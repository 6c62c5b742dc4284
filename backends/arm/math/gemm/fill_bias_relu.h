// Bias and activation epilogues over channel planes, run after a raw product
// computed elsewhere. Each runs on the calling thread and writes only its
// output. An activation is applied only when `act` is not null and has_active
// is set; one the routine cannot fuse is fatal before any element is touched.
#pragma once

#include <cstdint>
#include <type_traits>

#include "backends/arm/math/activation/fused_activation.h"

namespace morvik {
namespace zent {

// data: `channel` planes of `channel_size` floats, in place: plane c becomes
// act(x + bias[c]); bias is read only when flag_bias. Fuses relu, relu6,
// leaky_relu and hard_swish (x * min(max(x + offset, 0), threshold) / scale).
void fill_bias_act(float* data, const float* bias, int channel, int channel_size, bool flag_bias,
                   const FusedActivation* act);

// dout[c][i] = act(fma(scale[c], float(din[c][i]), flag_bias ? bias[c] : 0)).
// Fuses relu, relu6 and leaky_relu. The int8 form then applies the int8
// output rule (int8_output.h).
void fill_bias_act_calib(float* dout, const int32_t* din, const float* bias, const float* scale,
                         int channel, int channel_size, bool flag_bias,
                         const FusedActivation* act);
void fill_bias_act_calib(int8_t* dout, const int32_t* din, const float* bias, const float* scale,
                         int channel, int channel_size, bool flag_bias,
                         const FusedActivation* act);

// The same routines for any parameter record with the fused-activation fields.
template <typename P, typename = typename std::enable_if<
                          !std::is_same<P, FusedActivation>::value>::type>
inline void fill_bias_act(float* data, const float* bias, int channel, int channel_size,
                          bool flag_bias, const P* act) {
  FusedActivation a;
  if (act != nullptr) a = FusedActivation(*act);
  fill_bias_act(data, bias, channel, channel_size, flag_bias, act != nullptr ? &a : nullptr);
}
template <typename T, typename P,
          typename = typename std::enable_if<!std::is_same<P, FusedActivation>::value>::type>
inline void fill_bias_act_calib(T* dout, const int32_t* din, const float* bias,
                                const float* scale, int channel, int channel_size,
                                bool flag_bias, const P* act) {
  FusedActivation a;
  if (act != nullptr) a = FusedActivation(*act);
  fill_bias_act_calib(dout, din, bias, scale, channel, channel_size, flag_bias,
                      act != nullptr ? &a : nullptr);
}

}  // namespace zent
}  // namespace morvik
