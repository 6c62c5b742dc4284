/*
 * Connects beam_search_decode to two input tensor arrays and two output tensors held by the scope.
 * AttachImpl tolerates an unbound array and leaves the rejection to CheckShape, which tests
 * pointers and no dims.
 */
#include "operators/beam_search_decode_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// Passes a missing variable on as null instead of calling GetMutable through a null pointer. The
// result points at the array inside the variable, so the operator does not own it.
TensorArray* ArrayOf(const fbs::OpDescView& op_desc, Scope* scope, const char* param) {
  Variable* var = BindVariable(op_desc, scope, ArgSide::kInput, param);
  return var == nullptr ? nullptr : var->GetMutable<TensorArray>();
}

}  // namespace

bool BeamSearchDecodeOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.ids = ArrayOf(op_desc, scope, "Ids");
  param_.scores = ArrayOf(op_desc, scope, "Scores");
  param_.sentence_ids = BindOutput(op_desc, scope, "SentenceIds");
  param_.sentence_scores = BindOutput(op_desc, scope, "SentenceScores");
  param_.beam_size = Attr<int32_t>(op_desc, "beam_size");
  param_.end_id = Attr<int32_t>(op_desc, "end_id");
  return true;
}

bool BeamSearchDecodeOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.ids);
  CHECK_OR_FALSE(param_.scores);
  CHECK_OR_FALSE(param_.sentence_ids);
  CHECK_OR_FALSE(param_.sentence_scores);
  return true;
}

MORVIK_REGISTER_OPERATORS(beam_search_decode_op) {
  RegisterOperator<BeamSearchDecodeOpZent>("beam_search_decode");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
