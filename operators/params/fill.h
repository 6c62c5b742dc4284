// Parameter records of the operators that make values: fill_constant,
// fill_constant_batch_size_like, fill_any_like, fill_zeros_like, range.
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

// fill_any_like and fill_zeros_like: Out shaped like X, every element
// `value` in the element type of the "dtype" code (-1: X's element type).
// fill_zeros_like keeps the defaults.
struct FillAnyLikeParam : ParamBase {
  const TensorZent* X{nullptr};  // "X"
  TensorZent* Out{nullptr};      // "Out"
  float value{0.f};
  int32_t dtype{5};
};

// range: one-element Start, End and Step tensors of one element type.
struct RangeParam : ParamBase {
  const TensorZent* Start{nullptr};
  const TensorZent* End{nullptr};
  const TensorZent* Step{nullptr};
  TensorZent* Out{nullptr};
};

// linspace: Num evenly spaced values from Start to Stop (one-element
// tensors); dtype 2 gives int32 values, any other code float.
struct LinspaceParam : ParamBase {
  const TensorZent* Start{nullptr};
  const TensorZent* Stop{nullptr};
  const TensorZent* Num{nullptr};
  TensorZent* Out{nullptr};
  int32_t dtype{0};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
