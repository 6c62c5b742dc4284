/*
 * Binds X and Out, insisting on both at attach, and gives Out the extents of X. CheckShape tests
 * only that the two tensors exist and puts no condition on X's rank or LoD.
 */
#include "operators/sequence_softmax_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequenceSoftmaxOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  CHECK(param_.X);
  CHECK(param_.Out);
  return true;
}

bool SequenceSoftmaxOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool SequenceSoftmaxOp::InferShapeImpl() const {
  CHECK_OR_FALSE(param_.Out);
  // Softmax yields one value per input value, so X [5, 1] gives Out [5, 1].
  param_.Out->Resize(param_.X->dims());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sequence_softmax_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SequenceSoftmaxOp>("sequence_softmax");
}
