// negative: Out = -X, of X's shape.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/activation.h"

namespace morvik {
namespace zent {
namespace operators {

class NegativeOpZent : public OpWithParam<NegativeParam> {
 public:
  explicit NegativeOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "negative"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
