// Parameter records of affine_channel and affine_grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// affine_channel: per-channel scale and bias of a 4-D tensor.
struct AffineChannelParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Scale{nullptr};  // [C]
  const TensorZent* Bias{nullptr};   // [C]
  std::string data_layout{"NCHW"};   // or "NHWC"
  TensorZent* Out{nullptr};
};

// affine_grid: Theta [N, 2, 3] to a sampling grid [N, H, W, 2].
struct AffineGridParam : ParamBase {
  const TensorZent* X{nullptr};  // "Theta"
  std::vector<int32_t> output_shape;  // {batch, channels, H, W}, or empty
  const TensorZent* OutputShape{nullptr};  // int32, the same four values
  TensorZent* Out{nullptr};                // "Output"
  bool align_corners{true};
};

// axpy: Out = Scale[n][c] * X + Bias, Scale [N, C], X and Bias [N, C, ...].
struct AxpyParam : ParamBase {
  TensorZent* Scale{nullptr};
  TensorZent* X{nullptr};
  TensorZent* Bias{nullptr};
  TensorZent* Out{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
