// gather_tree: the id paths of a beam search, traced back from the last step
// through the parent beam of every step.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/gather.h"

namespace morvik {
namespace zent {
namespace operators {

class GatherTreeOp : public OpWithParam<GatherTreeParam> {
 public:
  explicit GatherTreeOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "gather_tree"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
