/*
 * Adds one bias value per column to each row and applies the activation in the same pass, so every
 * element is loaded and stored once. The activation is reduced to a type number first, which the
 * vector and scalar lambdas both test.
 */
#include "backends/arm/math/gemm/fc_epilogue.h"

#include "utils/logging.h"

namespace morvik {
namespace zent {

void fill_bias_fc(float* out, const float* bias, int num, int channel,
                  const FusedActivation* act) {
  // 0 means bias only: act is null or has_active is unset. An active record must hold 1 or 2.
  int type = 0;
  if (act != nullptr && act->has_active) {
    type = static_cast<int>(act->active_type);
    if (type != 1 && type != 2) LOG(FATAL) << "This act_type: " << type << " doesn't support";
  }
  const float clip = type == 2 ? act->relu_clipped_coef : 0.f;
  const float32x4_t vzero = vdupq_n_f32(0.f);
  const float32x4_t vclip = vdupq_n_f32(clip);
  auto vact = [&](float32x4_t v) {
    if (type == 0) return v;
    v = vmaxq_f32(v, vzero);
    return type == 2 ? vminq_f32(v, vclip) : v;
  };
  auto sact = [&](float v) {
    if (type == 0) return v;
    v = ArmMaxZero(v);
    return type == 2 ? ArmMin(v, clip) : v;
  };
  // For channel = 23: one step of 16, one of 4, then three scalars.
  const int cnt16 = channel / 16;
  const int rem16 = channel % 16;
  const int cnt4 = rem16 / 4;
  for (int i = 0; i < num; ++i) {
    float* row = out + static_cast<int64_t>(i) * channel;
    int j = 0;
    for (int n = 0; n < cnt16; ++n, j += 16) {
      for (int q = 0; q < 4; ++q) {
        const int c = j + 4 * q;
        vst1q_f32(row + c, vact(vaddq_f32(vld1q_f32(row + c), vld1q_f32(bias + c))));
      }
    }
    for (int n = 0; n < cnt4; ++n, j += 4) {
      vst1q_f32(row + j, vact(vaddq_f32(vld1q_f32(row + j), vld1q_f32(bias + j))));
    }
    for (; j < channel; ++j) row[j] = sact(row[j] + bias[j]);
  }
}

}  // namespace zent
}  // namespace morvik
