/*
 * Binds X and Out, fixes the axis and gives Out the shape and LoD of X. AttachImpl comes first, as
 * the other two methods work on the pointers it stores.
 */
#include "operators/search_seq_softmax_op.h"

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SearchSeqSoftmaxOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  return true;
}

bool SearchSeqSoftmaxOp::InferShapeImpl() const {
  // When both names are bound to one tensor, it already has the right shape and LoD.
  if (param_.output != param_.x) {
    param_.output->Resize(param_.x->dims());
    param_.output->set_lod(param_.x->lod());
  }
  return true;
}

bool SearchSeqSoftmaxOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X");
  param_.output = BindOutput(op_desc, scope, "Out");
  // Set here, not read from the model.
  param_.axis = 1;
  CHECK(param_.x);
  CHECK(param_.output);
  return true;
}

MORVIK_REGISTER_OPERATORS(search_seq_softmax_op) {
  RegisterOperator<SearchSeqSoftmaxOp>("search_seq_softmax");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
