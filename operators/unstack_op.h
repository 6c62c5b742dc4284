// unstack: splits X along "axis" into "num" outputs, each without the axis.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/concat_split.h"

namespace morvik {
namespace zent {
namespace operators {

class UnstackOp : public OpWithParam<UnstackParam> {
 public:
  explicit UnstackOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "unstack"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
