// Parameter records of the operators that describe a tensor or a tensor
// array instead of computing on its elements: shape, is_empty and
// lod_array_length. Each is small enough for the kernel holder's in-place
// storage.
#pragma once

#include <vector>

#include "core/tensor.h"
#include "core/variable.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// shape: the extents of X ("Input") as int32 into Out.
struct ShapeParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
};

// is_empty: whether X has no elements, as one bool into Out.
struct IsEmptyParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
};

// lod_array_length: the number of tensors of the array x, as one int64.
struct LoDArrayLengthParam : ParamBase {
  TensorArray* x{nullptr};
  TensorZent* out{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
