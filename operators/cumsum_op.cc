/*
 * Binds and shapes a cumulative sum. CheckShape tests the axis against the rank of X, and
 * InferShapeImpl either keeps the dims or flattens them, allowing Out and X to be one tensor.
 */
#include "operators/cumsum_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool CumsumOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.axis = Attr<int32_t>(op_desc, "axis");
  param_.exclusive = Attr<bool>(op_desc, "exclusive");
  param_.reverse = Attr<bool>(op_desc, "reverse");
  OptionalAttr(op_desc, "flatten", &param_.flatten);
  return true;
}

bool CumsumOpZent::CheckShape() const {
  CHECK(param_.X);
  CHECK(param_.Out);
  const size_t x_rank = param_.X->dims().size();
  // The rank is cast before negation because negating a size_t would wrap. Rank 3 accepts -3 to 2,
  // and the test applies even when flatten is set.
  CHECK(param_.axis >= -static_cast<int>(x_rank) && param_.axis < static_cast<int>(x_rank))
      << "axis: " << param_.axis << ", x_dims: " << param_.X->dims();
  return true;
}

bool CumsumOpZent::InferShapeImpl() const {
  if (param_.flatten) {
    // X [2, 3] gives Out [6].
    param_.Out->Resize({param_.X->numel()});
  } else if (param_.Out != param_.X) {
    param_.Out->Resize(param_.X->dims());
  }
  if (param_.Out != param_.X) param_.Out->set_lod(param_.X->lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(cumsum_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::CumsumOpZent>("cumsum");
}
