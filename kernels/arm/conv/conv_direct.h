// 3x3 stride-2 single-group convolution computed directly on a filter
// repacked once into output-channel blocks of 4, with a workspace sized so
// that a band of input rows and the per-thread results fit the cache.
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

// The float filter {oc, ic, kh, kw} in blocks of 4 output channels,
// [ceil(oc / 4)][ic][kh * kw][4]; with oc a multiple of 4, stride 2 and 3
// input channels, [oc / 4][kh * kw][3][4]. `packed` becomes
// {round_up(oc, 4), ic, kh, kw} floats.
void direct_conv_trans_weights(const TensorZent& filter, TensorZent* packed, int stride);

// Bytes of workspace beyond llc_size for one run: a band of
// c = (ic == 3 ? 4 : ic) channels of (ow4 - 1) * sw + kw columns and
// (h - 1) * sw + kw rows plus `threads` result buffers of 4 * ow4 * h
// floats, ow4 = round_up(ow, 4) and h the largest even row count, 2 to oh,
// whose floats stay within llc_size / 4.
int64_t direct_conv_workspace_bytes(int ic, int oh, int ow, int kw, int sw, int threads,
                                    int llc_size);

template <PrecisionType In, PrecisionType Out>
class DirectConv;

template <>
class DirectConv<PrecisionType::kFloat, PrecisionType::kFloat>
    : public ArmKernel<operators::ConvParam> {
 public:
  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  const TensorZent& packed_weights() const { return packed_weights_; }
  int64_t workspace_bytes() const { return workspace_bytes_; }

 private:
  TensorZent packed_weights_;
  // What the workspace size was computed for.
  DDim cached_input_dims_;
  int cached_threads_{0};
  int cached_llc_size_{0};
  int64_t workspace_bytes_{0};
};

// int8 input and filter, float or int8 output: the filter in blocks of 8
// output channels, [ceil(oc / 8)][ic][9][8] ({round_up(oc, 8), ic, 3, 3}
// int8), one multiplier per output channel (filter scale x input scale, / the
// output scale for int8 output), and for int8 output the bias and the
// activation constants in output units. The workspace is the routine's own
// count (conv3x3s2_direct_int8_workspace_bytes).
template <PrecisionType Out>
class DirectConv<PrecisionType::kInt8, Out>
    : public ArmKernel<operators::ConvParam, PrecisionType::kInt8> {
 public:
  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  const TensorZent& packed_weights() const { return packed_weights_; }
  int64_t workspace_bytes() const { return workspace_bytes_; }
  const std::vector<float>& channel_scales() const { return channel_scales_; }

 private:
  TensorZent packed_weights_;
  TensorZent scaled_bias_;
  bool use_scaled_bias_{false};
  std::vector<float> channel_scales_;
  DDim cached_input_dims_;
  int cached_threads_{0};
  int cached_llc_size_{0};
  int64_t workspace_bytes_{0};
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
