/*
 * Binds the tensor to convert and its result, stores the two type codes and copies the shape
 * across. AttachImpl stops fatally on a null tensor, so CheckShape repeats a test that has already
 * held.
 */
#include "operators/cast_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool CastOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool CastOp::InferShapeImpl() const {
  CHECK_OR_FALSE(param_.Out);
  param_.Out->Resize(param_.X->dims());
  // In place, the dims and LoD are already those of X.
  if (param_.Out != param_.X) param_.Out->set_lod(param_.X->lod());
  return true;
}

bool CastOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  CHECK(param_.X);
  CHECK(param_.Out);
  // The codes are stored as plain integers, with no check here.
  param_.in_dtype = Attr<int>(op_desc, "in_dtype");
  param_.out_dtype = Attr<int>(op_desc, "out_dtype");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(cast_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::CastOp>("cast");
}
