/*
 * Binds the tensors and attributes of one beam search step. A missing tensor is fatal while
 * attaching, and CheckShape repeats the null tests in a form that returns false. Neither method
 * looks at dims.
 */
#include "operators/beam_search_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool BeamSearchOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // The four inputs are looked up in the scope directly by their first argument name. A failed
  // lookup shows up as a null pointer, which the CHECKs below turn into a message for that tensor.
  param_.pre_ids = scope->FindTensor(FirstInputName(op_desc, "pre_ids"));
  param_.pre_scores = scope->FindTensor(FirstInputName(op_desc, "pre_scores"));
  param_.ids = scope->FindTensor(FirstInputName(op_desc, "ids"));
  param_.scores = scope->FindTensor(FirstInputName(op_desc, "scores"));
  param_.selected_ids = BindOutput(op_desc, scope, "selected_ids");
  param_.selected_scores = BindOutput(op_desc, scope, "selected_scores");
  param_.parent_idx = BindOutput(op_desc, scope, "parent_idx");
  // These run after all seven lookups and before the attributes are read, so the first null
  // pointer in this order decides the message.
  CHECK(param_.pre_ids) << "id null";
  CHECK(param_.pre_scores) << "pre score null";
  CHECK(param_.ids) << "ids null";
  CHECK(param_.scores) << "scores null";
  CHECK(param_.selected_ids) << "select ids null";
  CHECK(param_.selected_scores) << "select score null";
  CHECK(param_.parent_idx) << "parent idx null";
  param_.level = Attr<int32_t>(op_desc, "level");
  param_.beam_size = Attr<int32_t>(op_desc, "beam_size");
  param_.end_id = Attr<int32_t>(op_desc, "end_id");
  param_.is_accumulated = Attr<bool>(op_desc, "is_accumulated");
  return true;
}

bool BeamSearchOp::CheckShape() const {
  CHECK_OR_FALSE(param_.pre_ids);
  CHECK_OR_FALSE(param_.pre_scores);
  CHECK_OR_FALSE(param_.ids);
  CHECK_OR_FALSE(param_.scores);
  CHECK_OR_FALSE(param_.selected_ids);
  CHECK_OR_FALSE(param_.selected_scores);
  CHECK_OR_FALSE(param_.parent_idx);
  return true;
}

MORVIK_REGISTER_OPERATORS(beam_search_op) { RegisterOperator<BeamSearchOp>("beam_search"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
