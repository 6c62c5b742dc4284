// "assign_value": Out of the attribute "shape", its values from the
// attribute lists (the kernel takes the one "dtype" names).
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/assign.h"

namespace morvik {
namespace zent {
namespace operators {

class AssignValueOpZent : public OpWithParam<AssignValueParam> {
 public:
  explicit AssignValueOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "assign value"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
