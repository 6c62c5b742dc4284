// "mul": two inputs, each flattened to a matrix at its own column boundary,
// multiplied.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/dense.h"

namespace morvik {
namespace zent {
namespace operators {

class MulOpZent : public OpWithParam<MulParam> {
 public:
  explicit MulOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "mul"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
