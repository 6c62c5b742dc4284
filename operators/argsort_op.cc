/*
 * Gives the sorted values and their positions the same shape and LoD as the input. Sorting moves
 * elements along the axis without changing any extent, so axis and direction don't enter shape
 * inference; CheckShape still holds the axis to the input's rank.
 */
#include "operators/argsort_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ArgsortOpZent::CheckShape() const {
  CHECK(param_.X);
  CHECK(param_.Out);
  CHECK(param_.Indices);
  const int num_dims = static_cast<int>(param_.X->dims().size());
  const int axis = param_.axis;
  // Negative axes count from the end: a 3-D input accepts -3 to 2. The rank was converted to int
  // above so that its negation stays signed.
  CHECK_GE(axis, -num_dims) << "axis'(" << axis << ") must be greater than or equal to - num_dims("
                            << -num_dims << ").";
  CHECK_LT(axis, num_dims) << "axis'(" << axis << ") must be less than num_dims(" << num_dims
                           << ").";
  return true;
}

bool ArgsortOpZent::InferShapeImpl() const {
  for (TensorZent* out : {param_.Out, param_.Indices}) {
    out->Resize(param_.X->dims());
    // Out may be X itself when sorting in place, and then the LoD is already the right one.
    if (out != param_.X) out->set_lod(param_.X->lod());
  }
  return true;
}

bool ArgsortOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.Indices = BindOutput(op_desc, scope, "Indices");
  OptionalAttr(op_desc, "axis", &param_.axis);
  OptionalAttr(op_desc, "descending", &param_.descending);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(argsort_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::ArgsortOpZent>("argsort");
}
