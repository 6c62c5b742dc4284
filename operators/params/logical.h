// Parameter records of the element-wise boolean operators: the logical
// operators and the comparisons.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// logical_and, logical_or, logical_xor; logical_not leaves Y null.
struct LogicalParam : ParamBase {
  TensorZent* X{nullptr};
  TensorZent* Y{nullptr};
  TensorZent* Out{nullptr};
};

// equal, not_equal, less_than, less_equal, greater_than, greater_equal.
// axis places Y in X for the kernel (-1: at the rank difference).
struct CompareParam : ParamBase {
  TensorZent* X{nullptr};
  TensorZent* Y{nullptr};
  bool force_cpu{false};
  int32_t axis{-1};
  bool fuse_greater_than{false};
  TensorZent* Out{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
