// Depthwise convolution (one 3x3 or 5x5 filter per channel, stride 1 or 2)
// through the depthwise math entries. The kernel picks the entry by the
// filter width and packs the filter into blocks of 4 channels exactly when
// the entry's routine reads it so (conv_depthwise_fp32_raw_weights), again
// whenever the input dims or the paddings change.
//
// The int8 instances (int8 input and filter, float or int8 output) merge
// the filter and input scales (and 1 / output scale for int8 output) into
// one multiplier per channel, divide the bias and the relu6 clip or the
// hard_swish values by the output scale for int8 output, pack the 5x5
// filter in blocks of 8 channels once, and the 3x3 filter exactly when
// conv_depthwise_int8_raw_weights says the entry reads it packed.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "backends/arm/math/conv/conv_geometry.h"
#include "backends/arm/math/conv/weight_pack.h"
#include "core/dim.h"
#include "core/kernel.h"
#include "core/tensor.h"
#include "kernels/arm/arm_kernel.h"
#include "operators/params/conv.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// The depthwise filter {oc, 1, kh, kw} in channel blocks: dst is
// [ceil(oc / lanes)][kk][lanes] (4 lanes for float, 8 for int8), zero past
// oc.
template <typename T>
void repack_dw_filter_oc_blocks(const T* src, T* dst, int oc, int kk) {
  repack_filter_oc_blocks(src, dst, oc, 1, kk);
}

template <PrecisionType In, PrecisionType Out>
class DepthwiseConv;

template <>
class DepthwiseConv<PrecisionType::kFloat, PrecisionType::kFloat>
    : public ArmKernel<operators::ConvParam> {
 public:
  // The math entries' signature.
  using Routine = void (*)(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                           int ih, int iw, const float* weights, const float* bias,
                           const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                           const float* scale);

  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  bool weights_packed() const { return weights_packed_; }
  const TensorZent& packed_weights() const { return packed_weights_; }
  Routine routine() const { return dw_routine_; }

 private:
  TensorZent packed_weights_;
  DDim cached_input_dims_;
  std::vector<int32_t> cached_paddings_;
  bool weights_packed_{false};
  Routine dw_routine_{nullptr};
};

template <PrecisionType Out>
class DepthwiseConv<PrecisionType::kInt8, Out>
    : public ArmKernel<operators::ConvParam, PrecisionType::kInt8> {
 public:
  using OutT = typename std::conditional<Out == PrecisionType::kInt8, int8_t, float>::type;
  // The int8 entries' signature.
  using Routine = void (*)(const int8_t* din, OutT* dout, int num, int oc, int oh, int ow, int ic,
                           int ih, int iw, const int8_t* weights, const float* bias,
                           const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                           const float* scale);

  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  bool weights_packed() const { return weights_packed_; }
  const TensorZent& packed_weights() const { return packed_weights_; }
  Routine routine() const { return dw_routine_; }
  const std::vector<float>& channel_scales() const { return channel_scales_; }
  // The activation the entry is given (its values in output units).
  const FusedActivation& activation() const { return act_; }

 private:
  TensorZent packed_weights_;
  TensorZent scaled_bias_;
  DDim cached_input_dims_;
  std::vector<int32_t> cached_paddings_;
  bool weights_packed_{false};
  bool use_scaled_bias_{false};
  Routine dw_routine_{nullptr};
  std::vector<float> channel_scales_;
  FusedActivation act_;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
