// The int8 block shared by the convolution, pooling and dense records.
#pragma once

#include <cstdint>
#include <vector>

#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// The int8 block of the convolution, pooling, fully connected, mul and
// matmul records, which derive from it; ReadInt8Block (operators/
// op_binding.h) fills it at attach time.
struct Int8ParamBase : ParamBase {
  // The model marks the operator for int8 kernels.
  bool enable_int8{false};
  // Quantisation scale of the main input.
  float input_scale{1.f};
  // Scales of the weights: one per output channel, or one.
  std::vector<float> weight_scale;
  // Quantisation scale of the output.
  float output_scale{1.f};
  // Quantisation bit width.
  int32_t bit_length{8};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
