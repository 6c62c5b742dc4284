// stack: joins tensors of one shape along a new axis.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/concat_split.h"

namespace morvik {
namespace zent {
namespace operators {

class StackOp : public OpWithParam<StackParam> {
 public:
  explicit StackOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "stack"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
