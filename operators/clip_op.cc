/*
 * Binds X, Out, the limits and their optional tensors, then gives Out the shape of X. The limits
 * have no effect on shape inference.
 */
#include "operators/clip_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool ClipOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  AttachInput(op_desc, scope, "X", false, &param_.X);
  // The true flag marks Min and Max as optional, so CheckShape leaves them untested; code using
  // them must allow for null.
  AttachInput(op_desc, scope, "Min", true, &param_.Min);
  AttachInput(op_desc, scope, "Max", true, &param_.Max);
  AttachOutput(op_desc, scope, "Out", false, &param_.Out);
  param_.min = Attr<float>(op_desc, "min");
  param_.max = Attr<float>(op_desc, "max");
  return true;
}

bool ClipOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool ClipOpZent::InferShapeImpl() const {
  // Clipping in place needs no shape update.
  if (param_.Out != param_.X) {
    param_.Out->Resize(param_.X->dims());
    param_.Out->set_lod(param_.X->lod());
  }
  return true;
}

MORVIK_REGISTER_OPERATORS(clip_op) { RegisterOperator<ClipOpZent>("clip"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
