// Register transposes shared by the packing and write-back routines.
#pragma once

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {

// In place: afterwards v[k] holds lane k of the four vectors.
inline void Transpose4x4(float32x4_t* v) {
  const float32x4x2_t t01 = vtrnq_f32(v[0], v[1]);
  const float32x4x2_t t23 = vtrnq_f32(v[2], v[3]);
  v[0] = vcombine_f32(vget_low_f32(t01.val[0]), vget_low_f32(t23.val[0]));
  v[1] = vcombine_f32(vget_low_f32(t01.val[1]), vget_low_f32(t23.val[1]));
  v[2] = vcombine_f32(vget_high_f32(t01.val[0]), vget_high_f32(t23.val[0]));
  v[3] = vcombine_f32(vget_high_f32(t01.val[1]), vget_high_f32(t23.val[1]));
}

}  // namespace zent
}  // namespace morvik
