// Parameter records of the operators that rearrange a tensor: reshape, flatten,
// squeeze, unsqueeze, expand, expand_as, transpose, shuffle_channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// reshape, reshape2 (also filled by the flatten operators).
struct ReshapeParam : ParamBase {
  const TensorZent* x{nullptr};
  // "ShapeTensor": one extent per tensor.
  std::vector<const TensorZent*> shape_tensor_vct;
  // "Shape": every extent.
  const TensorZent* shape_tensor{nullptr};
  std::vector<int> shape_vct;
  TensorZent* output{nullptr};
  TensorZent* xshape{nullptr};
  bool inplace{false};
};

// flatten_contiguous_range: axes start_axis .. stop_axis (inclusive,
// negative counting from the end) merge into one.
struct FlattenContiguousRangeParam : ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* out{nullptr};
  TensorZent* xshape{nullptr};
  int32_t start_axis{1};
  int32_t stop_axis{1};
};

// squeeze, squeeze2.
struct SqueezeParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* XShape{nullptr};
  // Empty: every axis of extent 1.
  std::vector<int> axes;
  bool inplace{false};
};

// unsqueeze, unsqueeze2. The positions: axes when not empty, else the
// values of axes_tensor, else one per tensor of axes_tensor_vct.
struct UnsqueezeParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* XShape{nullptr};
  std::vector<int> axes;
  const TensorZent* axes_tensor{nullptr};
  std::vector<const TensorZent*> axes_tensor_vct;
  bool inplace{false};
};

// expand. The repeat counts in force: ExpandTimes when bound, else one per
// tensor of expand_times_tensor, else expand_times.
struct ExpandParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* ExpandTimes{nullptr};
  std::vector<const TensorZent*> expand_times_tensor;
  TensorZent* Out{nullptr};
  std::vector<int> expand_times;
};

// expand_as.
struct ExpandAsParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Target{nullptr};
  TensorZent* Out{nullptr};
};

// transpose and transpose2: output axis i is input axis axis[i].
struct TransposeParam : ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* output{nullptr};
  TensorZent* xshape{nullptr};  // transpose2 only: {0, dims of x...}
  std::vector<int32_t> axis;
  bool use_mkldnn{false};
  std::string data_format{"AnyLayout"};
};

// shuffle_channel. Small enough for the kernel holder's in-place storage.
struct ShuffleChannelParam : ParamBase {
  TensorZent* X{nullptr};    // "X"
  TensorZent* Out{nullptr};  // "Out"
  int32_t group{1};          // always read from the model
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
