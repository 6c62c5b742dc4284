// What the ARM and host arg_max kernels share: the index type a "dtype"
// code names, and the check that an axis has an element to pick.
#pragma once

#include "core/tensor.h"
#include "core/types.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {

// kInt32 for "dtype" 2, kInt64 for 3 and -1; any other code is fatal.
inline PrecisionType ArgmaxIndexType(int dtype) {
  if (dtype == 2) return PrecisionType::kInt32;
  if (dtype != 3 && dtype != -1) {
    LOG(FATAL) << "Attribute `dtype` in arg_max op must be 2 or 3, which indicates that indices "
                  "dtype must be int32 or int64, default dtype is int64.";
  }
  return PrecisionType::kInt64;
}

// An axis of length 0 has no element to pick for the outputs it leaves.
inline void CheckArgmaxAxisHasElements(const TensorZent* x, int axis, const TensorZent* out) {
  CHECK(x->dims()[axis] > 0 || out->numel() == 0)
      << "arg_max: axis " << axis << " of X " << x->dims() << " has no element to pick";
}

}  // namespace kernels
}  // namespace zent
}  // namespace morvik
