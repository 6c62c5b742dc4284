/*
 * Prepares a roll: binds X and Out with the optional axes and shifts, then gives Out the shape and
 * precision of X, since rolling moves elements without adding or dropping any. AttachImpl must run
 * before the other methods, which use the pointers it stores.
 */
#include "operators/roll_op.h"

#include <cstdint>
#include <vector>

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool RollOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  OptionalAttr(op_desc, "axis", &param_.axis);
  OptionalAttr(op_desc, "shifts", &param_.shifts);
  // The shifts can also come from a tensor, which is bound only if the description lists it.
  if (ListsInput(op_desc, "ShiftsTensor")) {
    param_.ShiftsTensor = BindInput(op_desc, scope, "ShiftsTensor", kVarLabel);
  }
  CHECK(param_.X) << "Input(X) of RollOp should not be null.";
  CHECK(param_.Out) << "Output(Out) of RollOp should not be null.";
  // Added after the null checks, so neither list receives a null pointer here.
  watched_inputs_.push_back(param_.X);
  watched_outputs_.push_back(param_.Out);
  return true;
}

bool RollOp::CheckShape() const {
  CHECK(param_.X);
  CHECK(param_.Out);
  return true;
}

bool RollOp::InferShapeImpl() const {
  if (param_.Out != param_.X) param_.Out->Resize(param_.X->dims());
  return true;
}

bool RollOp::InferType() {
  param_.Out->set_precision(param_.X->precision());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(roll_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::RollOp>("roll");
}
