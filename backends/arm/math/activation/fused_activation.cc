/*
 * Reduces an operator's activation settings to what the kernels read: MakeActCode picks the code
 * and copies only that activation's parameters, then MakeActConstants12 spreads the scalars over
 * four-lane groups.
 */
#include "backends/arm/math/activation/fused_activation.h"

namespace morvik {
namespace zent {

ActCode MakeActCode(const FusedActivation& act) {
  ActCode code;
  if (!act.has_active) return code;
  switch (act.active_type) {
    case ActivationType::kRelu:
      code.flag_act = kActRelu;
      break;
    case ActivationType::kRelu6:
      code.flag_act = kActRelu6;
      code.clip = act.relu_clipped_coef;
      break;
    case ActivationType::kLeakyRelu:
      code.flag_act = kActLeakyRelu;
      code.alpha = act.leaky_relu_alpha;
      break;
    case ActivationType::kHardSwish:
      code.flag_act = kActHardSwish;
      code.offset = act.hard_swish_offset;
      // Dividing once here lets the kernels multiply per element; a scale of 6 gives about 0.1667,
      // a scale of 0 infinity.
      code.inv_scale = 1.f / act.hard_swish_scale;
      code.threshold = act.hard_swish_threshold;
      break;
    default:
      break;
  }
  return code;
}

void MakeActConstants12(const ActCode& code, float out[12]) {
  float first = 0.f, offset = 0.f, threshold = 0.f;
  switch (code.flag_act) {
    case kActRelu6:
      first = code.clip;
      break;
    case kActLeakyRelu:
      first = code.alpha;
      break;
    case kActHardSwish:
      first = code.inv_scale;
      offset = code.offset;
      threshold = code.threshold;
      break;
    default:
      break;
  }
  // Hard_swish with scale 6, offset 3 and threshold 6 gives four lanes of 0.1667, four of 3, four
  // of 6.
  for (int i = 0; i < 4; ++i) {
    out[i] = first;
    out[4 + i] = offset;
    out[8 + i] = threshold;
  }
}

}  // namespace zent
}  // namespace morvik
