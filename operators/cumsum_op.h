// "cumsum": running sums along "axis", or over the flattened X.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace operators {

class CumsumOpZent : public OpWithParam<CumsumParam> {
 public:
  explicit CumsumOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "cumsum"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
