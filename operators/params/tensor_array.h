// Parameter records of the tensor-array family: read_from_array,
// write_to_array, lod_reset, select_input and tensor_array_to_tensor.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "core/variable.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// read_from_array: Out = copy of X[I].
struct ReadFromArrayParam : ParamBase {
  TensorArray* X{nullptr};
  const TensorZent* I{nullptr};
  TensorZent* Out{nullptr};
};

// write_to_array: Out[I] = copy of X, the array grown as needed.
struct WriteToArrayParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* I{nullptr};
  TensorArray* Out{nullptr};
};

// lod_reset: Out = copy of X with the LoD of Y, the values of Y, or
// `target_lod`.
struct LodResetParam : ParamBase {
  TensorZent* X{nullptr};
  TensorZent* Y{nullptr};
  TensorZent* Out{nullptr};
  std::vector<int32_t> target_lod;
};

// select_input: Out = copy of X[Mask[0]].
struct SelectInputParam : ParamBase {
  std::vector<TensorZent*> X;
  TensorZent* Mask{nullptr};
  TensorZent* Out{nullptr};
};

// tensor_array_to_tensor: the elements of X stacked at a new axis
// (`use_stack`) or concatenated along `axis`; OutIndex holds each element's
// extent there.
struct TensorArrayToTensorParam : ParamBase {
  TensorArray* X{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* OutIndex{nullptr};
  int32_t axis{0};
  bool use_stack{false};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
