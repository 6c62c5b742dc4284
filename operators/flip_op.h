// flip: X reversed along every axis of "axis".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace operators {

class FlipOp : public OpWithParam<FlipParam> {
 public:
  explicit FlipOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "flip"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
