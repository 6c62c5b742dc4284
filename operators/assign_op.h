// assign: copies a tensor, or a whole tensor array, from "X" to "Out".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/assign.h"

namespace morvik {
namespace zent {
namespace operators {

class AssignOpZent : public OpWithParam<AssignParam> {
 public:
  explicit AssignOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "assign"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
