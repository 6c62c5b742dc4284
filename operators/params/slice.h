// Parameter records of the slicing family: slice, strided_slice, crop and
// crop_tensor.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "core/variable.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// slice: a box cut out of a tensor, or a run of a tensor array's elements.
// Exactly one of X and XTensorList is bound, and one of Out and
// OutTensorList.
struct SliceParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  TensorArray* XTensorList{nullptr};
  TensorArray* OutTensorList{nullptr};
  std::vector<int> axes;
  std::vector<int> starts;
  std::vector<int> ends;
  std::vector<int> decrease_axis;
  std::vector<int> infer_flags;
  // Per-axis one-element bound tensors named one by one.
  std::vector<const TensorZent*> StartsTensorList;
  std::vector<const TensorZent*> EndsTensorList;
  // The same lists given as a tensor array: the array itself, read at each
  // launch, since growing it moves its elements.
  const TensorArray* StartsTensorArray{nullptr};
  const TensorArray* EndsTensorArray{nullptr};
  const TensorZent* StartsTensor{nullptr};
  const TensorZent* EndsTensor{nullptr};
};

// strided_slice: every stride-th element from start towards end per axis.
struct StridedSliceParam : ParamBase {
  const TensorZent* Input{nullptr};
  TensorZent* Out{nullptr};
  std::vector<int> starts;
  std::vector<int> ends;
  std::vector<int> strides;
  std::vector<int> axes;
  std::vector<int> infer_flags;
  std::vector<int> decrease_axis;
  std::vector<const TensorZent*> StartsTensorList;
  std::vector<const TensorZent*> EndsTensorList;
  std::vector<const TensorZent*> StridesTensorList;
  // "StartsTensor", "EndsTensor" or "StridesTensor" is listed.
  bool bounds_from_tensors{false};
  const TensorZent* EndsTensor{nullptr};
  const TensorZent* StartsTensor{nullptr};
  const TensorZent* StridesTensor{nullptr};
};

// crop: the box of X at `offsets` (or the Offsets tensor) with Out's shape,
// which Y or `shape` gives.
struct CropParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Y{nullptr};
  const TensorZent* Offsets{nullptr};
  TensorZent* Out{nullptr};
  std::vector<int> offsets;
  std::vector<int> shape;
};

// crop_tensor: as crop, the shape and offsets also from tensor arrays of
// one-element tensors; a -1 extent takes X's.
struct CropTensorParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Shape{nullptr};
  const TensorZent* Offsets{nullptr};
  const TensorArray* ShapeTensor{nullptr};
  const TensorArray* OffsetsTensor{nullptr};
  TensorZent* Out{nullptr};
  std::vector<int> offsets;
  std::vector<int> shape;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
