// The base of the element-wise operators over one input "X" and one output
// "Out" of its dims (sign, pow): both variables must exist, and Out takes
// X's dims unless they are one tensor. No LoD is set.
#pragma once

#include <string>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "operators/op_with_param.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

template <typename ParamT>
class XToOutOp : public OpWithParam<ParamT> {
 public:
  explicit XToOutOp(const std::string& type) : OpWithParam<ParamT>(type) {}

  bool CheckShape() const override {
    CHECK_OR_FALSE(param_.X);
    CHECK_OR_FALSE(param_.Out);
    return true;
  }

  bool InferShapeImpl() const override {
    if (param_.Out != param_.X) param_.Out->Resize(param_.X->dims());
    return true;
  }

 protected:
  using OpWithParam<ParamT>::param_;

  // X and Out, each variable required ("Check failed: scope->FindVar(X)").
  void BindXOut(const fbs::OpDescView& op_desc, const Scope* scope) {
    param_.X = BindInput(op_desc, scope, "X", "scope->FindVar(X)");
    param_.Out = BindOutput(op_desc, scope, "Out", "scope->FindVar(Out)");
  }

  void CheckBound() const {
    CHECK(param_.X);
    CHECK(param_.Out);
  }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
