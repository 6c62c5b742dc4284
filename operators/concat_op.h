// "concat": joins a list of tensors along one axis, taken from the
// attribute "axis" or, when bound, from the tensor "AxisTensor".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/concat_split.h"

namespace morvik {
namespace zent {
namespace operators {

class ConcatOpZent : public OpWithParam<ConcatParam> {
 public:
  explicit ConcatOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  // The output takes the precision of the first input.
  bool InferType() override;
  std::string OpDebugName() const override { return "concat"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  // The shape follows the axis tensor's value, which the cache does not
  // compare.
  bool UsesShapeCache() const override { return param_.axis_tensor == nullptr; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
