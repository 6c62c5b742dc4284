/*
 * Makes Out match X in dims, LoD and precision, ready to be filled with zeros. AttachImpl binds
 * the two tensors, and the inference steps then copy these properties from X to Out.
 */
#include "operators/fill_zeros_like_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool FillZerosLikeOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Shape inference reads X: it must be bound.
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out");
  return true;
}

bool FillZerosLikeOp::CheckShape() const {
  CHECK(param_.Out);
  return true;
}

bool FillZerosLikeOp::InferShapeImpl() const {
  // If X and Out are the same tensor, its dims and LoD are already right and nothing needs
  // copying.
  if (param_.Out != param_.X) {
    param_.Out->Resize(param_.X->dims());
    param_.Out->set_lod(param_.X->lod());
  }
  return true;
}

bool FillZerosLikeOp::InferType() {
  param_.Out->set_precision(param_.X->precision());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(fill_zeros_like_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::FillZerosLikeOp>("fill_zeros_like");
}
