// "softmax": the normalised exponential along one axis.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/softmax.h"

namespace morvik {
namespace zent {
namespace operators {

class SoftmaxOp : public OpWithParam<SoftmaxParam> {
 public:
  explicit SoftmaxOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "softmax"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
