// "fill_any_like": Out shaped like X, every element the attribute "value"
// in the element type of "dtype" (absent: -1, X's own type).
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace operators {

class FillAnyLikeOp : public OpWithParam<FillAnyLikeParam> {
 public:
  explicit FillAnyLikeOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  // Out takes X's precision; the kernel records the one dtype asks for.
  bool InferType() override;
  std::string OpDebugName() const override { return "fill_any_like"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
