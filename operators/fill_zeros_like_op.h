// "fill_zeros_like": Out shaped like X, with X's LoD, filled with zeros
// (float through the "def" kernel, the alias's type otherwise).
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace operators {

class FillZerosLikeOp : public OpWithParam<FillAnyLikeParam> {
 public:
  explicit FillZerosLikeOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "fill_zeors_like"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
