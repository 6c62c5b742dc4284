// gather_nd: the sub-tensors of X addressed by the leading coordinates in the
// last dimension of Index.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/gather.h"

namespace morvik {
namespace zent {
namespace operators {

class GatherNdOp : public OpWithParam<GatherNdParam> {
 public:
  explicit GatherNdOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "gather_nd"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
