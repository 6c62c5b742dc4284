// The element-wise activation operators: one class for all 25 types, which
// records the activation's code and attributes and gives the output the
// input's shape and LoD.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/activation.h"

namespace morvik {
namespace zent {
namespace operators {

class ActivationOp : public OpWithParam<ActivationParam> {
 public:
  explicit ActivationOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override { return true; }
  std::string OpDebugName() const override { return "activation_op"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
