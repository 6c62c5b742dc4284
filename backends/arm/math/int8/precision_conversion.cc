/*
 * Converts between float and int8 row by row, with threads taking whole rows so that no two write
 * the same value. Both directions find a row's scale from its index modulo the channel count, then
 * run a vector loop and a scalar remainder. Only the float to int8 direction rounds and clamps.
 */
#include "backends/arm/math/int8/precision_conversion.h"

#include "backends/arm/math/int8/int8_output.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void fp32_to_int8(const float* input, int8_t* output, const float* scale, int axis_size,
                  int64_t outer_size, int64_t inner_size) {
  const int64_t rows = axis_size * outer_size;
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < rows; ++i) {
    // With axis_size = 3, row 7 is channel 1 of block 2. Both loops multiply by this one
    // reciprocal, so a result does not depend on the value's place in the row. With a scale of
    // 0.5, 1.25 becomes 2.5 and then 3, and 70 becomes 140 and then 127.
    const float inv = 1.f / scale[i % axis_size];
    const float32x4_t vinv = vdupq_n_f32(inv);
    const float* x = input + i * inner_size;
    int8_t* q = output + i * inner_size;
    int64_t e = 0;
    for (; e + 16 <= inner_size; e += 16) {
      const float32x4_t v0 = vmulq_f32(vld1q_f32(x + e), vinv);
      const float32x4_t v1 = vmulq_f32(vld1q_f32(x + e + 4), vinv);
      const float32x4_t v2 = vmulq_f32(vld1q_f32(x + e + 8), vinv);
      const float32x4_t v3 = vmulq_f32(vld1q_f32(x + e + 12), vinv);
      vst1q_s8(q + e, Int8FromFloat(v0, v1, v2, v3));
    }
    for (; e < inner_size; ++e) q[e] = Int8FromFloat(x[e] * inv);
  }
}

void int8_to_fp32(const int8_t* input, float* output, const float* scale, int axis_size,
                  int64_t outer_size, int64_t inner_size) {
  const int64_t rows = axis_size * outer_size;
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < rows; ++i) {
    const float s = scale[i % axis_size];
    const float32x4_t vs = vdupq_n_f32(s);
    const int8_t* q = input + i * inner_size;
    float* x = output + i * inner_size;
    int64_t e = 0;
    for (; e + 16 <= inner_size; e += 16) {
      // Bytes are sign-extended to 16 and then 32 bits because the float conversion takes int32
      // lanes. An input of -128 is not clamped: with s = 0.5 it gives -64.
      const int8x16_t b = vld1q_s8(q + e);
      const int16x8_t lo = vmovl_s8(vget_low_s8(b));
      const int16x8_t hi = vmovl_s8(vget_high_s8(b));
      vst1q_f32(x + e, vmulq_f32(vcvtq_f32_s32(vmovl_s16(vget_low_s16(lo))), vs));
      vst1q_f32(x + e + 4, vmulq_f32(vcvtq_f32_s32(vmovl_s16(vget_high_s16(lo))), vs));
      vst1q_f32(x + e + 8, vmulq_f32(vcvtq_f32_s32(vmovl_s16(vget_low_s16(hi))), vs));
      vst1q_f32(x + e + 12, vmulq_f32(vcvtq_f32_s32(vmovl_s16(vget_high_s16(hi))), vs));
    }
    for (; e < inner_size; ++e) x[e] = static_cast<float>(q[e]) * s;
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
