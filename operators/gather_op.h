// gather: whole slices of X along one axis at the positions listed in
// Index.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/gather.h"

namespace morvik {
namespace zent {
namespace operators {

class GatherOp : public OpWithParam<GatherParam> {
 public:
  explicit GatherOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "gather"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
