// Parameter record of the element-wise activations (also the fused-activation block of
// convolution).
#pragma once

#include <string>

#include "api/morvik_activation.h"
#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// An element-wise activation, and the fused-activation block of the
// convolution family. Every default comes from the member initialisers, so
// an embedded block starts with the same values.
struct ActivationParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  ActivationType active_type{ActivationType::kIdentity};
  // An activation is fused into the operator embedding the block.
  bool has_active{false};
  float leaky_relu_alpha{0.f};
  // Clip of relu_clipped, and of a relu6 fused into a convolution.
  float relu_clipped_coef{6.f};
  std::string prelu_mode{"channel"};
  const TensorZent* prelu_alpha{nullptr};
  // Beta of the swish operator.
  float swish_beta{1.f};
  float hard_sigmoid_slope{0.2f};
  float hard_sigmoid_offset{0.5f};
  float hard_swish_threshold{6.f};
  float hard_swish_scale{6.f};
  float hard_swish_offset{3.f};
  // Scale of a swish fused into a convolution.
  float swish_scale{6.f};
  float thresholded_relu_threshold{1.f};
  float elu_alpha{1.f};
  // Threshold of the relu6 operator; mish keeps its threshold here too.
  float relu6_threshold{6.f};
  bool gelu_approximate{false};
  float softplus_beta{1.f};
  float softplus_threshold{20.f};
};

// negative: Out = -X.
struct NegativeParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
};

// sign: Out = +1, -1, or 0 for zeros and NaN.
struct SignParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
};

// pow: Out = X ^ factor.
struct PowParam : ParamBase {
  const TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  float factor{1.f};
};

// clip: Out = min(max(X, lower), upper); a bound tensor (its first float)
// takes precedence over its attribute.
struct ClipParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Min{nullptr};
  const TensorZent* Max{nullptr};
  TensorZent* Out{nullptr};
  float min{0.f};
  float max{0.f};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
