// host::math::reverse_func: Out = X mirrored along each listed axis (the
// axes non-negative and below X's rank; sorted in place). An axis listed
// twice is mirrored twice, so it ends unchanged; an empty list copies X.
// Elements move as 32-bit words; Out is typed float, its dims X's. An empty
// X copies nothing. Runs on the calling thread.
#pragma once

#include <vector>

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

void reverse_func(const TensorZent* x, std::vector<int>* axes, TensorZent* out);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
