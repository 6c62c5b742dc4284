/*
 * Expands byte codes to floats by widening them in registers and applying one multiply-add per
 * value.
 */
#include "backends/arm/math/lookup/dequant_row.h"

#include <cmath>

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void dequant_row_u8(const uint8_t* codes, int64_t n, float min, float step, float* out) {
  const float32x4_t vmin = vdupq_n_f32(min);
  const float32x4_t vstep = vdupq_n_f32(step);
  int64_t j = 0;
  for (; j + 16 <= n; j += 16) {
    const uint8x16_t c = vld1q_u8(codes + j);
    // Each 16-byte load widens to 16 and then 32 bits, giving four vectors in code order; the
    // conversion to float is exact for 0 to 255.
    const uint16x8_t lo = vmovl_u8(vget_low_u8(c));
    const uint16x8_t hi = vmovl_u8(vget_high_u8(c));
    const float32x4_t c0 = vcvtq_f32_u32(vmovl_u16(vget_low_u16(lo)));
    const float32x4_t c1 = vcvtq_f32_u32(vmovl_u16(vget_high_u16(lo)));
    const float32x4_t c2 = vcvtq_f32_u32(vmovl_u16(vget_low_u16(hi)));
    const float32x4_t c3 = vcvtq_f32_u32(vmovl_u16(vget_high_u16(hi)));
    vst1q_f32(out + j, vfmaq_f32(vmin, c0, vstep));
    vst1q_f32(out + j + 4, vfmaq_f32(vmin, c1, vstep));
    vst1q_f32(out + j + 8, vfmaq_f32(vmin, c2, vstep));
    vst1q_f32(out + j + 12, vfmaq_f32(vmin, c3, vstep));
  }
  // Uses the same multiply-add as the vectors: code 200 with step 0.5 and min -10 gives 90.
  for (; j < n; ++j) out[j] = std::fma(static_cast<float>(codes[j]), step, min);
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
