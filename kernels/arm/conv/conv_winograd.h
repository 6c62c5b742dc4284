// 3x3 stride-1 single-group undilated convolution by Winograd minimal
// filtering. The tile edge follows the output area per thread (8, 6 or 4:
// F(6x6), F(4x4), F(2x2)); the filter is transformed into the Winograd
// domain of that tile and the workspace sized for it whenever the input
// dims or the thread count change.
#pragma once

#include <cstdint>
#include <vector>

#include "core/dim.h"
#include "core/kernel.h"
#include "core/tensor.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct ConvParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <PrecisionType In, PrecisionType Out>
class WinogradConv;

template <>
class WinogradConv<PrecisionType::kFloat, PrecisionType::kFloat>
    : public ArmKernel<operators::ConvParam> {
 public:
  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  // The tile edge of the current shape: 8, 6 or 4.
  int tile_size() const { return tile_size_; }
  int64_t workspace_bytes() const { return workspace_bytes_; }
  // The transformed filter, {1, 1, 1, oc4 * ic4 * tile^2} floats.
  const TensorZent& packed_weights() const { return packed_weights_; }

 private:
  TensorZent packed_weights_;
  // What the tile, the workspace and the transformed filter were made for.
  DDim cached_input_dims_;
  int cached_threads_{0};
  int64_t workspace_bytes_{0};
  int tile_size_{8};
};

// int8 input and filter, float or int8 output, tile edge 4 or 6: the filter
// transformed into int16, one multiplier per output channel (filter scale x
// input scale, x 1 / output scale for int8 output, x the inverse gain 1/4 or
// 1/576 of the transform), rebuilt at every input change; for int8 output
// the bias in output units and the activation constants divided once.
template <PrecisionType Out>
class WinogradConv<PrecisionType::kInt8, Out>
    : public ArmKernel<operators::ConvParam, PrecisionType::kInt8> {
 public:
  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  int tile_size() const { return tile_size_; }
  int64_t workspace_bytes() const { return workspace_bytes_; }
  const TensorZent& packed_weights() const { return packed_weights_; }
  const std::vector<float>& channel_scales() const { return channel_scales_; }

 private:
  TensorZent packed_weights_;
  TensorZent scaled_bias_;
  DDim cached_input_dims_;
  int cached_threads_{0};
  int64_t workspace_bytes_{0};
  int tile_size_{4};
  std::vector<float> channel_scales_;
  bool activation_divided_{false};
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
