// The nine two-operand element-wise types ("elementwise_add", ...): one
// operator class, broadcasting the smaller-rank operand into the larger.
#pragma once

#include <cstdint>
#include <string>

#include "operators/op_with_param.h"
#include "operators/params/elementwise.h"

namespace morvik {
namespace zent {
namespace operators {

// Out's dims and LoD for X op Y: X's dims when the two are equal; otherwise
// the smaller-rank operand is placed at [axis, axis + rank) of the larger
// (right-aligned for axis -1) in a shape of ones, and each extent is the
// broadcast of the pair: the other one where one is 1 (so 0 against 1 gives
// 0), 1 where one is -1, else the larger. An axis that does not fit the
// smaller operand into the larger is fatal. Out takes X's LoD unless it is X.
void InferElementwiseOutput(const TensorZent* x, const TensorZent* y, int32_t axis,
                            TensorZent* out);

// Binds X, Y and Out (fatal when a variable is missing) and the required
// attribute "axis".
void BindElementwiseOperands(const fbs::OpDescView& op_desc, Scope* scope,
                             ElementwiseParam* param);

class ElementwiseOp : public OpWithParam<ElementwiseParam> {
 public:
  explicit ElementwiseOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "elementwise_op"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
