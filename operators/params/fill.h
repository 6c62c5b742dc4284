// Parameter records of the operators that make values: fill_constant,
// fill_constant_batch_size_like, range.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// fill_constant. `dtype` is a stored variable-type code (5: float32).
struct FillConstantParam : ParamBase {
  int32_t dtype{5};
  std::vector<int64_t> shape;
  TensorZent* shape_tensor{nullptr};  // optional "ShapeTensor": one extent per element
  TensorZent* value_tensor{nullptr};  // optional "ValueTensor": one element, replaces value
  std::vector<TensorZent*> shape_tensor_list;  // optional "ShapeTensorList": one extent each
  float value{0.f};
  bool force_cpu{false};
  TensorZent* out{nullptr};  // "Out"
};

// fill_constant_batch_size_like: `shape` with entry output_dim_idx replaced
// by the batch size of `input`.
struct FillConstantBatchSizeLikeParam : ParamBase {
  TensorZent* input{nullptr};  // "Input"
  TensorZent* out{nullptr};    // "Out"
  std::vector<int32_t> shape;
  int32_t input_dim_idx{0};
  int32_t output_dim_idx{0};
  int32_t dtype{5};
  float value{0.f};
};

// range: one-element Start, End and Step tensors of one element type.
struct RangeParam : ParamBase {
  const TensorZent* Start{nullptr};
  const TensorZent* End{nullptr};
  const TensorZent* Step{nullptr};
  TensorZent* Out{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
