// Parameter records of the two-operand element-wise operators, their
// fused-activation forms, sum and increment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// The nine two-operand element-wise types; Y is aligned to X (or X to Y)
// from dimension axis, -1 aligning the trailing dimensions.
struct ElementwiseParam : ParamBase {
  TensorZent* X{nullptr};
  TensorZent* Y{nullptr};
  TensorZent* Out{nullptr};
  int32_t axis{-1};
  bool fuse_scale{false};
  float scale{1.f};
  float bias{0.f};
  float alpha{6.f};
};

// The fused element-wise activation operators: X op Y with the element-wise
// fields (only X, Y, Out and axis filled), then the activation named
// act_type as the model stores it; the kernel decides which it accepts.
struct FusionElementwiseActivationParam : ElementwiseParam {
  std::string act_type;
};

// sum: the element-wise sum of the tensors of X, in list order.
struct SumParam : ParamBase {
  std::vector<TensorZent*> X;
  TensorZent* Out{nullptr};
  // 1 when Out is the variable of the first X name.
  int32_t inplace{0};
};

// increment: Out = X + step (integers take step truncated toward zero).
struct IncrementParam : ParamBase {
  TensorZent* X{nullptr};
  TensorZent* Out{nullptr};
  float step{1.f};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
