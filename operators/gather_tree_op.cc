#include "operators/gather_tree_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool GatherTreeOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.ids = BindInput(op_desc, scope, "Ids");
  param_.parents = BindInput(op_desc, scope, "Parents");
  param_.out = BindOutput(op_desc, scope, "Out");
  return true;
}

bool GatherTreeOp::CheckShape() const {
  CHECK(param_.ids);
  CHECK(param_.parents);
  CHECK(param_.out);
  const DDim& ids_dims = param_.ids->dims();
  const DDim& parents_dims = param_.parents->dims();
  CHECK(ids_dims.Vectorize() == parents_dims.Vectorize())
      << "ids_dims: " << ids_dims << ", parents_dims: " << parents_dims;
  return true;
}

bool GatherTreeOp::InferShapeImpl() const {
  if (param_.out != param_.ids) param_.out->Resize(param_.ids->dims());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(gather_tree_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::GatherTreeOp>("gather_tree");
}
