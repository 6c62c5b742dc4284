/*
 * Binds a source and a destination either as tensors or as tensor arrays, and passes the shape on
 * in the tensor form. AttachImpl records the form in param_.tensor_array_copy, and the check and
 * shape inference branch on it, so they touch the pointers of the chosen form alone.
 */
#include "operators/write_back_op.h"

#include "operators/op_binding.h"
#include "operators/pass_shape.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool WriteBackOp::CheckShape() const {
  if (param_.tensor_array_copy) {
    CHECK(param_.array_x);
    CHECK(param_.array_y);
  } else {
    CHECK(param_.x);
    CHECK(param_.y);
  }
  return true;
}

bool WriteBackOp::InferShapeImpl() const {
  // The array form leaves x and y unbound, so it must return before they are dereferenced.
  if (param_.tensor_array_copy) return false;
  PassShape(*param_.x, param_.y);
  return true;
}

bool WriteBackOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.tensor_array_copy = op_desc.ContainsAttr("tensor_array_copy");
  if (!param_.tensor_array_copy) {
    // A missing variable binds null; CheckShape reports it.
    param_.x = BindInput(op_desc, scope, "Src_LoDTensor");
    param_.y = BindInput(op_desc, scope, "Dst_LoDTensor");
  } else {
    // The variable is dereferenced at once, so unlike in the tensor form it has to exist already.
    param_.array_x = BindVariable(op_desc, scope, ArgSide::kInput, "Src_LoDTensorArray", kVarLabel)
                         ->GetMutable<TensorArray>();
    param_.array_y = BindVariable(op_desc, scope, ArgSide::kInput, "Dst_LoDTensorArray", kVarLabel)
                         ->GetMutable<TensorArray>();
  }
  return true;
}

MORVIK_REGISTER_OPERATORS(write_back_op) { RegisterOperator<WriteBackOp>("write_back"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
