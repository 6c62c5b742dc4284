// Quantising float to int8 and back with one scale per channel. The data
// is outer_size blocks of axis_size channels of inner_size contiguous
// values: row i (block * axis_size + channel) uses scale[i % axis_size],
// the value of one integer step.
//
//   fp32_to_int8: q = the int8 output rule of x * (1 / scale) (round half
//                 away from zero, [-127, 127], NaN -> -127, +-inf saturate)
//   int8_to_fp32: x = float(q) * scale
//
// Rows are shared out over the OpenMP threads; 16 values per vector step,
// the remainder through the same rule.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void fp32_to_int8(const float* input, int8_t* output, const float* scale, int axis_size,
                  int64_t outer_size, int64_t inner_size);
void int8_to_fp32(const int8_t* input, float* output, const float* scale, int axis_size,
                  int64_t outer_size, int64_t inner_size);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
