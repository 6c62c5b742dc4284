// "log_softmax": the logarithm of the softmax along "axis".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/softmax.h"

namespace morvik {
namespace zent {
namespace operators {

class LogSoftmaxOp : public OpWithParam<LogSoftmaxParam> {
 public:
  explicit LogSoftmaxOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "log_softmax"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
