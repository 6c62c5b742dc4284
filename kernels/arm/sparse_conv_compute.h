// ARM kernels of "sparse_conv2d": float; int8 input with float output; int8
// input and output. Each runs the plain or (flag_semi 1) the paired sparse
// 1x1 routine once per image of the batch.
//
// The int8 forms prepare their per-channel multipliers once: the weight
// scales (one broadcast, or one per output channel) times the input scale,
// times 1 / output scale for an int8 output, which also divides the bias
// and the activation's relu6 clip and three hard_swish values by the output
// scale (a leaky_relu slope has no unit and stays).
//
// The kernel refuses what the routines cannot compute: strides other than
// {1, 1}, any padding, an input plane other than the output's, and a fused
// activation other than relu, relu6, leaky_relu and hard_swish. The sparse
// encoding is validated on the first run and whenever the input dims change.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/dim.h"
#include "core/tensor.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct SparseConvParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <PrecisionType PIn, PrecisionType POut>
class SparseConvCompute : public ArmKernel<operators::SparseConvParam, PIn> {
 public:
  void PrepareForRun() override;
  void ReInitWhenNeeded() override {}
  void Run() override;

  const std::vector<float>& scales() const { return scales_; }

 private:
  static constexpr bool kInt8In = PIn == PrecisionType::kInt8;
  static constexpr bool kInt8Out = POut == PrecisionType::kInt8;
  using InT = typename std::conditional<kInt8In, int8_t, float>::type;
  using OutT = typename std::conditional<kInt8Out, int8_t, float>::type;

  // The encoding check for the current dims.
  void CheckEncoding(int64_t oc, int64_t ic, int64_t plane);

  std::vector<float> scales_;
  TensorZent scaled_bias_;
  bool has_scaled_bias_{false};
  DDim checked_dims_;
  bool encoding_checked_{false};
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
