// clip: Out = X limited to [min, max]; the optional one-element tensors
// "Min" and "Max" replace their attributes when bound (the kernel reads
// them). Out takes the dims and LoD of X unless it is X.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/activation.h"

namespace morvik {
namespace zent {
namespace operators {

class ClipOpZent : public OpWithParam<ClipParam> {
 public:
  explicit ClipOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "clip"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
