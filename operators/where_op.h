// where: X where Condition holds, Y elsewhere, element by element.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/selection.h"

namespace morvik {
namespace zent {
namespace operators {

class WhereOp : public OpWithParam<WhereParam> {
 public:
  explicit WhereOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "where_op"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
