// "increment": Out = X + step, with X's dims and precision.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/elementwise.h"

namespace morvik {
namespace zent {
namespace operators {

class IncrementOp : public OpWithParam<IncrementParam> {
 public:
  explicit IncrementOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "increment"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
