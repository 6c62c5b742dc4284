// Parameter records of assign and assign_value.
#pragma once

#include <cstdint>
#include <vector>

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

// assign_value: Out of `shape`, its values from the list `dtype` names
// (0 bool, one int32 per element; 2 int32; 3 int64; 5 float32).
struct AssignValueParam : ParamBase {
  std::vector<int32_t> shape;
  int32_t dtype{0};
  std::vector<float> fp32_values;
  std::vector<int32_t> int32_values;
  std::vector<int64_t> int64_values;
  std::vector<int32_t> bool_values;
  TensorZent* Out{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
