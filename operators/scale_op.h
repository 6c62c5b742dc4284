// "scale": out = x * scale + bias (or (x + bias) * scale), with an optional
// fused relu, relu6 or leaky_relu.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/scale.h"

namespace morvik {
namespace zent {
namespace operators {

class ScaleOp : public OpWithParam<ScaleParam> {
 public:
  explicit ScaleOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "scale"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
