// squeeze and squeeze2: remove axes of extent 1 (the listed ones, or all);
// squeeze2 can also write "XShape".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace operators {

class SqueezeOp : public OpWithParam<SqueezeParam> {
 public:
  explicit SqueezeOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "squeeze"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }
};

class Squeeze2Op : public SqueezeOp {
 public:
  explicit Squeeze2Op(const std::string& type) : SqueezeOp(type) {}

  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "squeeze2"; }
  using SqueezeOp::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
