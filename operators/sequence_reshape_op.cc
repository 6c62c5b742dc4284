/*
 * Binds X, Out and new_dim in AttachImpl, then derives Out's shape from X's element count alone.
 * CheckShape accepts only a rank 2 X, and new_dim is tested later, in shape inference.
 */
#include "operators/sequence_reshape_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequenceReshapeOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.output = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.new_dim = Attr<int32_t>(op_desc, "new_dim");
  return true;
}

bool SequenceReshapeOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  const DDim& x_dims = param_.x->dims();
  CHECK_EQ_OR_FALSE(x_dims.size(), 2U);
  return true;
}

bool SequenceReshapeOp::InferShapeImpl() const {
  CHECK_GT(param_.new_dim, 0) << "sequence_reshape: new_dim must be positive";
  const int64_t n = param_.x->numel();
  // The element count is kept while the row width changes: X [4, 6] holds 24 elements, so new_dim
  // 8 gives Out [3, 8].
  param_.output->Resize({n / param_.new_dim, param_.new_dim});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sequence_reshape_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SequenceReshapeOp>("sequence_reshape");
}
