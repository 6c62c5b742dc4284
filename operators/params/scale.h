// Parameter record of scale.
#pragma once

#include <string>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// scale: x * scale + bias (bias_after_scale) or (x + bias) * scale, then an
// optional fused "relu", "relu6" or "leaky_relu".
struct ScaleParam : ParamBase {
  TensorZent* x{nullptr};
  TensorZent* output{nullptr};
  float scale{1.f};
  float bias{0.f};
  bool bias_after_scale{true};
  std::string activation_type;
  bool has_activation{false};
  float alpha{6.f};  // relu6 clip or leaky_relu slope
  bool fuse_scaleact{false};
  float scale1{1.f};
  float bias1{0.f};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
