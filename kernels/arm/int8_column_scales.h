// The column multipliers of the int8 mul and matmul kernels: factor x the
// weight scale of each of Y's n columns, from one scale for every column or
// one per column. Any other count (none included) is fatal.
#pragma once

#include <vector>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

inline std::vector<float> Int8ColumnScales(const std::vector<float>& weight_scale, float factor,
                                           int n, const char* op) {
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  CHECK(weight_scale.size() == 1 || (!weight_scale.empty() && weight_scale.size() == count))
      << op << " needs one weight scale or one per output column (" << n << "), got "
      << weight_scale.size();
  std::vector<float> scales(count);
  for (size_t j = 0; j < count; ++j) {
    scales[j] = factor * weight_scale[weight_scale.size() == 1 ? 0 : j];
  }
  return scales;
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
