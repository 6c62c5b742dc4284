// Parameter record of pooling.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/params/int8_block.h"

namespace morvik {
namespace zent {
namespace operators {

// Pooling. `paddings` (top, bottom, left, right) is shared with the
// kernels' copies; `ksize` is not: the window derived under global pooling
// stays in the operator's record. The int8 block is not set by the pooling
// operator.
struct PoolParam : Int8ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* output{nullptr};
  // Index output of max pooling with index; bound by another operator.
  TensorZent* mask{nullptr};
  std::string pooling_type;
  std::vector<int32_t> ksize;
  bool global_pooling{false};
  std::vector<int32_t> strides{1, 1};
  std::shared_ptr<std::vector<int32_t>> paddings;
  bool exclusive{true};
  // `ksize` is the output size instead of the window.
  bool adaptive{false};
  bool ceil_mode{false};
  bool use_quantizer{false};
  std::string padding_algorithm{"EXPLICIT"};
  std::string data_format{"AnyLayout"};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
