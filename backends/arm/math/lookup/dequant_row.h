// One row of an 8-bit quantised embedding table expanded to floats:
// out[j] = fma(codes[j], step, min) for j in [0, n), sixteen codes at a
// time, the remainder one by one, on the calling thread.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void dequant_row_u8(const uint8_t* codes, int64_t n, float min, float step, float* out);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
