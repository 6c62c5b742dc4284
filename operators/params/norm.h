// Parameter records of the normalisation operators: instance_norm,
// group_norm, layer_norm, lrn, norm, p_norm, and of inverse.
#pragma once

#include <cstdint>
#include <string>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// instance_norm: one mean and inverse standard deviation per (image,
// channel) plane, an optional fused activation.
struct InstanceNormParam : ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* out{nullptr};
  const TensorZent* bias{nullptr};
  const TensorZent* scale{nullptr};
  TensorZent* saved_mean{nullptr};
  TensorZent* saved_variance{nullptr};
  float epsilon{0.f};  // always set by attaching
  bool fuse_relu{false};
  std::string activation_type{};
  float alpha{6.f};  // relu6's clip or leaky_relu's slope
};

// group_norm: statistics per image and group of channels. `channels` is -1
// when the attribute is absent (the kernel then takes dim 1 of x).
struct GroupNormParam : ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* out{nullptr};
  const TensorZent* bias{nullptr};
  const TensorZent* scale{nullptr};
  TensorZent* saved_mean{nullptr};
  TensorZent* saved_variance{nullptr};
  std::string data_layout_str{"NCHW"};
  float epsilon{0.f};  // always set by attaching
  int32_t groups{0};   // always set by attaching
  int32_t channels{-1};
};

// layer_norm: rows of the dims before begin_norm_axis, normalised over the
// dims from it on.
struct LayerNormParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Scale{nullptr};
  const TensorZent* Bias{nullptr};
  TensorZent* Y{nullptr};
  TensorZent* Mean{nullptr};
  TensorZent* Variance{nullptr};
  int32_t begin_norm_axis{1};
  float epsilon{1e-5f};
};

// lrn: local response normalisation over a window of n channels.
struct LrnParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  int32_t n{5};
  float alpha{1e-4f};
  float beta{0.75f};
  float k{1.f};
  std::string norm_region{"AcrossChannels"};
};

// norm: every line along `axis` divided by its L2 norm.
struct NormParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* extra_tensor{nullptr};
  int32_t axis{1};
  float epsilon{1e-10f};
};

// p_norm: every line along `axis` (or the whole tensor with asvector)
// reduced to its p-norm.
struct PNormParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  float porder{2.f};
  int32_t axis{-1};
  float epsilon{1e-12f};
  bool keepdim{false};
  bool asvector{false};
};

// inverse: the square matrices of the last two dims, each inverted.
struct InverseParam : ParamBase {
  const TensorZent* Input{nullptr};
  TensorZent* Output{nullptr};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
