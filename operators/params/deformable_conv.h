// Parameter record of the modulated deformable convolution.
#pragma once

#include <cstdint>
#include <string>

#include "core/tensor.h"
#include "operators/params/conv.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// deformable_conv. The convolution settings live in conv_param: filter,
// bias, strides, paddings and dilations read by index (entry 0 rows, entry 1
// columns, a longer paddings list using its first two entries), groups and
// the fused activation; its own x and output stay null.
struct DeformableConvParam : ParamBase {
  const TensorZent* x{nullptr};
  // [N, deformable_groups * 2 * kh * kw, oh, ow]: per tap a row plane then a
  // column plane.
  const TensorZent* offset{nullptr};
  // [N, deformable_groups * kh * kw, oh, ow].
  const TensorZent* mask{nullptr};
  TensorZent* output{nullptr};
  int32_t deformable_groups{1};
  // Images whose columns are built and multiplied together.
  int32_t im2col_step{1};
  std::string data_format{"Anylayout"};
  ConvParam conv_param;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
