/*
 * Binds the tensor listed as "Input" and Out, both required at attach, and sizes Out to hold one
 * element per dimension of the input.
 */
#include "operators/shape_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ShapeOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "Input", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  CHECK(param_.X);
  CHECK(param_.Out);
  return true;
}

bool ShapeOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool ShapeOpZent::InferShapeImpl() const {
  // The length is the input's rank, not its element count: an input [2, 3, 224, 224] gives Out
  // [4].
  param_.Out->Resize({static_cast<int64_t>(param_.X->dims().size())});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(shape_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::ShapeOpZent>("shape");
}
