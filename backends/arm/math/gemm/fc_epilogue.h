// Row epilogues of the fully connected and recurrent kernels.
#pragma once

#include <type_traits>

#include "backends/arm/math/activation/fused_activation.h"

namespace morvik {
namespace zent {

// out: `num` rows of `channel` floats, in place: out[i][j] = act(out[i][j] +
// bias[j]); bias always holds `channel` values. Fuses relu and relu6 only;
// another activation with has_active is fatal before anything is written.
void fill_bias_fc(float* out, const float* bias, int num, int channel, const FusedActivation* act);

template <typename P, typename = typename std::enable_if<
                          !std::is_same<P, FusedActivation>::value>::type>
inline void fill_bias_fc(float* out, const float* bias, int num, int channel, const P* act) {
  FusedActivation a;
  if (act != nullptr) a = FusedActivation(*act);
  fill_bias_fc(out, bias, num, channel, act != nullptr ? &a : nullptr);
}

}  // namespace zent
}  // namespace morvik
