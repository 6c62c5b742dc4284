/*
 * Maps a fused activation to the code that picks a template form and to the vector constant that
 * form takes, and sizes the workspace before handing out its start.
 */
#include "backends/arm/math/depthwise/depthwise_helpers.h"

#include "core/device_info.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace dw {

int FusedCode(const FusedActivation& act, bool allow_leaky) {
  if (!act.has_active) return kActNone;
  switch (act.active_type) {
    case ActivationType::kRelu:
      return kActRelu;
    case ActivationType::kRelu6:
      return kActRelu6;
    case ActivationType::kLeakyRelu:
      // Without allow_leaky, leaky relu ends in the fatal log like an unsupported type.
      if (allow_leaky) return kActLeakyRelu;
      break;
    default:
      break;
  }
  LOG(FATAL) << "this act_type: " << static_cast<int>(act.active_type) << " fuse not support";
  return kActNone;
}

float32x4_t ActConstant(const FusedActivation& act, int code) {
  switch (code) {
    case kActRelu6:
      return vdupq_n_f32(act.relu_clipped_coef);
    case kActLeakyRelu:
      return vdupq_n_f32(act.leaky_relu_alpha);
    default:
      // Act ignores its constant for kActNone and kActRelu, so zero is a filler.
      return vdupq_n_f32(0.f);
  }
}

float* ReserveFloats(int64_t floats, ARMContext* ctx) {
  // Calls on one thread share the same start, so one call must cover all buffers in use together.
  DeviceInfo::Global().ReserveWorkspace(floats * static_cast<int64_t>(sizeof(float)));
  return ctx->WorkspaceData<float>();
}

}  // namespace dw
}  // namespace zent
}  // namespace morvik
