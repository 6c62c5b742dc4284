// "mean": the average of a whole tensor into one element.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace operators {

class MeanOp : public OpWithParam<MeanParam> {
 public:
  explicit MeanOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "mean"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
