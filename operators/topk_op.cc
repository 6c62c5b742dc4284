/*
 * Gives Out and Indices the dims of X with the last extent replaced by K. K is read and checked to
 * be at least 1 while attaching; its upper bound depends on X and is checked at every inference.
 */
#include "operators/topk_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool TopkOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  CHECK_OR_FALSE(param_.Indices);
  return true;
}

// k above the last extent would select past the row: fatal here, as for
// top_k_v2.
bool TopkOp::InferShapeImpl() const {
  DDim out_dims = param_.X->dims();
  const size_t rank = out_dims.size();
  // Comes before any use of rank - 1, which is unsigned and would wrap for rank 0.
  CHECK_GE(rank, 1UL) << "input of topk op must have rank >= 1";
  CHECK_GE(out_dims[rank - 1], param_.K)
      << "input of topk op must have >=" << param_.K << " columns in axis of "
      << out_dims[rank - 1];
  // X of [8, 100] with K = 5 gives [8, 5]; out_dims is a copy, so X keeps its dims.
  out_dims[rank - 1] = param_.K;
  for (TensorZent* out : {param_.Out, param_.Indices}) {
    out->Resize(out_dims);
    if (out != param_.X) out->set_lod(param_.X->lod());
  }
  return true;
}

bool TopkOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.Indices = BindOutput(op_desc, scope, "Indices");
  param_.K = Attr<int32_t>(op_desc, "k");
  CHECK_GE(param_.K, 1) << "topK param is not valid";
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(topk_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::TopkOp>("top_k");
}
