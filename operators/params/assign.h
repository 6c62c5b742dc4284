// Parameter record of assign.
#pragma once

#include "core/tensor.h"
#include "core/variable.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// assign: one tensor (X, Out) or one tensor array (X_array, Out_array);
// exactly one pair is bound.
struct AssignParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  const TensorArray* X_array{nullptr};
  TensorArray* Out_array{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
