// dst[j] += src[j] for j in [0, n), eight floats at a time, the remainder
// one by one, on the calling thread.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void accumulate_row(const float* src, float* dst, int64_t n);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
