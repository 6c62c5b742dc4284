// Out[i] = f(X[i]) over the float elements of X, on the calling thread,
// for the element-wise host kernels.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename F>
void MapFloats(const TensorZent* x, TensorZent* out, F f) {
  const int64_t n = x->numel();
  // Before sizing out, which may be x itself.
  CheckHolds<float>(x, "X");
  float* o = out->mutable_data<float>();
  const float* in = x->data<float>();
  for (int64_t i = 0; i < n; ++i) o[i] = f(in[i]);
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
