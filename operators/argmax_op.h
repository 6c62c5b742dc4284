// arg_max: the index of the largest element along one axis.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace operators {

class ArgmaxOpZent : public OpWithParam<ArgmaxParam> {
 public:
  explicit ArgmaxOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "argmax"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
