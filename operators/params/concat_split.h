// Parameter records of concat, split and stack.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// concat of x along axis; axis_tensor's first int32 value replaces axis.
struct ConcatParam : ParamBase {
  std::vector<TensorZent*> x;
  TensorZent* output{nullptr};
  int32_t axis{0};
  TensorZent* axis_tensor{nullptr};
};

// split of x along axis into num equal parts, or into parts of the extents
// in sections (one may be -1), or of the first int32 values of
// sections_tensor_list.
struct SplitParam : ParamBase {
  TensorZent* x{nullptr};
  std::vector<TensorZent*> output;
  TensorZent* axis_tensor{nullptr};
  std::vector<TensorZent*> sections_tensor_list;
  int32_t axis{-1};
  int32_t num{0};
  std::vector<int32_t> sections;
};

// stack.
struct StackParam : ParamBase {
  std::vector<const TensorZent*> X;
  TensorZent* Out{nullptr};
  // Position of the new axis in the output; negative counts from its end.
  int axis{0};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
