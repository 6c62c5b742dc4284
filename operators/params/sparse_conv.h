// Parameter record of the sparse 1x1 convolution.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/tensor.h"
#include "operators/params/activation.h"
#include "operators/params/int8_block.h"

namespace morvik {
namespace zent {
namespace operators {

// sparse_conv2d: a 1x1 convolution whose weights come in the sparse
// encoding (backends/arm/math/sparse/): the non-zero weights, the byte steps
// between the input rows they visit, and the run end of every output
// channel, whose dimension 0 is the output channel count. The int8 block's
// weight_scale holds the weights' scales.
struct SparseConvParam : Int8ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* nonzero_weights{nullptr};
  const TensorZent* diffs{nullptr};
  const TensorZent* oc_nonzeros{nullptr};
  const TensorZent* bias{nullptr};
  TensorZent* output{nullptr};
  // The input channel of the first stored non-zero.
  int32_t first_ic{0};
  // 1: the paired encoding.
  int32_t flag_semi{0};
  std::vector<int32_t> strides{1, 1};
  // {top, bottom, left, right}; shared with the kernels' copies.
  std::shared_ptr<std::vector<int32_t>> paddings;
  int32_t groups{1};
  std::shared_ptr<std::vector<int32_t>> dilations;
  bool fuse_relu{false};
  ActivationParam fused_activation;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
