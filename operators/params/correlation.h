// Parameter record of the correlation operator.
#pragma once

#include <cstdint>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// correlation: the cost volume of two feature maps [N, C, H, W], one output
// channel per displacement of a (2d + 1) x (2d + 1) grid, d =
// max_displacement / stride2.
struct CorrelationParam : ParamBase {
  const TensorZent* input1{nullptr};  // "Input1"
  const TensorZent* input2{nullptr};  // "Input2"
  TensorZent* output{nullptr};        // "Output"
  int32_t pad_size{0};
  int32_t kernel_size{0};
  int32_t max_displacement{0};
  int32_t stride1{0};
  int32_t stride2{0};
  int32_t corr_type_multiply{1};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
