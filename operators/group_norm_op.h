// "group_norm": normalisation over groups of channels of each sample.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/norm.h"

namespace morvik {
namespace zent {
namespace operators {

class GroupNormOp : public OpWithParam<GroupNormParam> {
 public:
  explicit GroupNormOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "group_norm"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
