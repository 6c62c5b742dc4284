/*
 * Infers Out as the dims of X with axis 1 multiplied by top_k. Y must be bound, but neither it nor
 * feat_map_num affects the shape. CheckShape has to pass first, since inference dereferences X and
 * Out directly.
 */
#include "operators/topk_pooling_op.h"

#include <cstdint>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool TopkPoolingOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool TopkPoolingOp::InferShapeImpl() const {
  DDim out = param_.X->dims();
  CHECK_GE(out.size(), 2UL) << "topk_pooling: X needs a channel dimension";
  // Axis 1 exists thanks to the rank check: X of [2, 16, 7, 7] with top_k = 3 gives [2, 48, 7, 7].
  out[1] *= param_.top_k;
  param_.Out->Resize(out);
  if (param_.Out != param_.X) param_.Out->set_lod(param_.X->lod());
  return true;
}

bool TopkPoolingOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = scope->FindTensor(FirstInputName(op_desc, "X"));
  param_.Y = scope->FindTensor(FirstInputName(op_desc, "Y"));
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.top_k = Attr<int32_t>(op_desc, "top_k");
  param_.feat_map_num = Attr<int32_t>(op_desc, "feat_map_num");
  return true;
}

MORVIK_REGISTER_OPERATORS(topk_pooling_op) { RegisterOperator<TopkPoolingOp>("topk_pooling"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
