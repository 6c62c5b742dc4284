// Parameter record of unfold (sliding blocks of an image into columns).
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// unfold: X [N, C, H, W] into Y [N, C*kh*kw, out_h*out_w]; paddings are
// top, left, bottom, right.
struct UnfoldParam : ParamBase {
  const TensorZent* X{nullptr};
  std::vector<int32_t> kernel_sizes{};
  std::vector<int32_t> strides{};
  std::vector<int32_t> paddings{};
  std::vector<int32_t> dilations{};
  TensorZent* Y{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
