/*
 * Binds a tensor array and a result tensor for an operator whose shape rule ignores the array: Out
 * is {1} even when the array is empty, since the count is a value, not an extent.
 */
#include "operators/lod_array_length_op.h"

#include "operators/op_binding.h"

namespace morvik {
namespace zent {
namespace operators {

bool LoDArrayLengthOp::InferShapeImpl() const {
  param_.out->Resize({1});
  return true;
}

bool LoDArrayLengthOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindVariable(op_desc, scope, ArgSide::kInput, "X", kVarLabel)->GetMutable<TensorArray>();
  param_.out = GetMutableTensor(scope, FirstOutputName(op_desc, "Out"));
  return true;
}

MORVIK_REGISTER_OPERATORS(lod_array_length_op) {
  RegisterOperator<LoDArrayLengthOp>("lod_array_length");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
