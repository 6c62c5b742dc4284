/*
 * Settles once per call which steps run, then takes each group of four floats through load, the
 * steps needed and store. Output i depends on input i alone, so blocks may run on different
 * threads in any order.
 */
#include "backends/arm/math/elementwise/power.h"

#include <cmath>
#include <cstdint>

#include "backends/arm/math/common/vector_math.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void power(const float* din, float* dout, int num, float scale, float shift, float power) {
  const bool do_scale = std::fabs(scale - 1.f) >= 1e-6f;
  const bool do_shift = std::fabs(shift) >= 1e-6f;
  const bool do_power = std::fabs(power - 1.f) >= 1e-6f;
  const VectorPower vpow(power);
  const float32x4_t vscale = vdupq_n_f32(scale);
  const float32x4_t vshift = vdupq_n_f32(shift);
  // For num = 35 this is 2: elements 0 to 31 go through the vector loop and 32 to 34 through the
  // scalar one.
  const int blocks = num / 16;
#pragma omp parallel for schedule(static)
  for (int b = 0; b < blocks; ++b) {
    const int64_t off = static_cast<int64_t>(b) * 16;
    for (int j = 0; j < 16; j += 4) {
      float32x4_t v = vld1q_f32(din + off + j);
      if (do_scale) v = vmulq_f32(v, vscale);
      if (do_shift) v = vaddq_f32(v, vshift);
      if (do_power) v = vpow(v);
      vst1q_f32(dout + off + j, v);
    }
  }
  for (int64_t i = static_cast<int64_t>(blocks) * 16; i < num; ++i) {
    dout[i] = powf(std::fma(din[i], scale, shift), power);
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
