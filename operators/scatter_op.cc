#include "operators/scatter_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {
namespace {

// The soft shape checks, each logging its two lines when it fails.
bool ScatterShapesFit(const ScatterParam& p) {
  const DDim& update_dims = p.updates->dims();
  const DDim& input_dims = p.x->dims();
  const DDim& index_dims = p.indexs->dims();
  for (size_t i = 1; i < update_dims.size() && i < input_dims.size(); ++i) {
    CHECK_EQ_OR_FALSE(update_dims[i], input_dims[i]);
  }
  CHECK_EQ_OR_FALSE(index_dims.size(), 1L);
  return true;
}

}  // namespace

bool ScatterOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  OptionalAttr(op_desc, "overwrite", &param_.overwrite);
  param_.x = BindInput(op_desc, scope, "X");
  param_.indexs = BindInput(op_desc, scope, "Ids");
  param_.updates = BindInput(op_desc, scope, "Updates");
  param_.output = BindOutput(op_desc, scope, "Out");
  CHECK(param_.x);
  CHECK(param_.indexs);
  CHECK(param_.updates);
  CHECK(param_.output);
  return true;
}

bool ScatterOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  return true;
}

bool ScatterOp::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  const DDim& update_dims = param_.updates->dims();
  CHECK_GE(x_dims.size(), 1u) << "scatter needs an X of rank 1 or more";
  CHECK_EQ(update_dims.size(), x_dims.size()) << "scatter Updates must have the rank of X";
  // A mismatch is logged as two lines, then stops: the kernel would write
  // rows of the wrong size.
  if (!ScatterShapesFit(param_)) LOG(FATAL) << "scatter: Updates or Ids do not fit X";
  CHECK_EQ(update_dims[0], param_.indexs->dims()[0])
      << "scatter Updates must hold one row per id";
  param_.output->Resize(x_dims);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(scatter_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::ScatterOp>("scatter");
}
