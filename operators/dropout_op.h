// "dropout" at inference: Out = X * (1 - dropout_prob), or a copy under
// "upscale_in_train"; "Mask" is bound and shaped only when not "is_test".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/dropout.h"

namespace morvik {
namespace zent {
namespace operators {

class DropoutOp : public OpWithParam<DropoutParam> {
 public:
  explicit DropoutOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "dropout"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
