// "fill_constant": a tensor of one value, its shape from a shape tensor, a
// list of one-element shape tensors or the attribute "shape".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace operators {

class FillConstantOp : public OpWithParam<FillConstantParam> {
 public:
  explicit FillConstantOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  // Out takes the precision of the value tensor when one is bound.
  bool InferType() override;
  std::string OpDebugName() const override { return "fill_constant"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
