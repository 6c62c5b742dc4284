// Parameter records of the operators that repeat a tensor to a target:
// expand_v2 (broadcast to a shape) and tile (repeat counts per axis).
#pragma once

#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// expand_v2. The target in force: every value of Shape when bound, else
// the first value of each tensor of expand_shapes_tensor, else shape. A
// target extent of -1 keeps the input's extent.
struct ExpandV2Param : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Shape{nullptr};
  std::vector<TensorZent*> expand_shapes_tensor;
  TensorZent* Out{nullptr};
  std::vector<int> shape;
};

// tile. The counts in force: every value of RepeatTimes when bound, else
// the first value of each tensor of repeat_times_tensor, else
// repeat_times (which the operator's inference overwrites with the counts
// it used).
struct TileParam : ParamBase {
  TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  std::vector<int> repeat_times;
  TensorZent* RepeatTimes{nullptr};
  std::vector<TensorZent*> repeat_times_tensor;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
