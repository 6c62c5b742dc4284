// Sizes shared by the routine tests. Data, comparisons and the thread-count
// check are the ARM math harness's (tests/support/arm_math_harness.h).
#pragma once

#include <vector>

#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace mtest {

// Qemu runs the aarch64 suite about a hundred times slower.
#if defined(__aarch64__)
constexpr int kLarge = 263;
#else
constexpr int kLarge = 1031;
#endif

// Lengths around the 4-, 8- and 16-element steps, and one long one.
inline std::vector<int> EdgeSizes() { return {0, 1, 3, 4, 7, 15, 16, 17, 28, 35, kLarge}; }

}  // namespace mtest
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
