// Parameter record of convolution and transposed convolution.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/params/activation.h"
#include "operators/params/int8_block.h"

namespace morvik {
namespace zent {
namespace operators {

// Convolution and transposed convolution. `paddings` (begin and end per
// spatial dimension: top, bottom, left, right in 2-D) and `dilations` are
// shared with the kernels' copies, so the padding resolution of the shape
// inference reaches the kernels. The int8 block's weight_scale holds the
// filter's scales.
struct ConvParam : Int8ParamBase {
  const TensorZent* x{nullptr};
  // Dimension 0: output channels; dimensions 2 on: the kernel's extents.
  const TensorZent* filter{nullptr};
  const TensorZent* bias{nullptr};
  const TensorZent* residual_data{nullptr};
  // Second operand of a fused element-wise operation.
  const TensorZent* second_x{nullptr};
  TensorZent* output{nullptr};
  std::vector<int32_t> strides{1, 1};
  std::shared_ptr<std::vector<int32_t>> paddings;
  int32_t groups{1};
  std::shared_ptr<std::vector<int32_t>> dilations;
  bool fuse_relu{false};
  bool fuse_sigmoid{false};
  bool fuse_tanh{false};
  bool fuse_swish{false};
  bool fuse_abs{false};
  std::string data_format{"Anylayout"};
  ActivationParam activation_param;
  std::string fuse_elementwise_op_type;
  // Transposed convolution only.
  std::vector<int32_t> output_size;
  std::vector<int32_t> output_padding;
  // Passed to the kernels unchanged.
  std::string scale_activation_type;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
