/*
 * Prepares Viterbi decoding over emission scores and a transition matrix. AttachImpl fills param_,
 * CheckShape verifies ranks and matching sizes, and InferShapeImpl sizes the path. Whether Length
 * is bound selects the layout throughout: padded batches with it, LoD sequences without it. Shape
 * inference relies on the rank checks having passed.
 */
#include "operators/crf_decoding_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool CrfDecodingOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.emission = BindInput(op_desc, scope, "Emission", kVarLabel);
  param_.transition = BindInput(op_desc, scope, "Transition", kVarLabel);
  param_.label = BindOptionalInput(op_desc, scope, "Label");
  param_.length = BindOptionalInput(op_desc, scope, "Length");
  param_.viterbi_path = BindOutput(op_desc, scope, "ViterbiPath", kVarLabel);
  return true;
}

bool CrfDecodingOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.emission);
  CHECK_OR_FALSE(param_.transition);
  CHECK_OR_FALSE(param_.viterbi_path);
  const DDim& emission_dims = param_.emission->dims();
  if (param_.length != nullptr) {
    CHECK_OR_FALSE(emission_dims.size() == 3);
  } else {
    CHECK_OR_FALSE(emission_dims.size() == 2);
  }
  CHECK_OR_FALSE(emission_dims[0] != 0);
  const DDim& transition_dims = param_.transition->dims();
  CHECK_OR_FALSE(transition_dims.size() == 2);
  // Transition has two more rows than columns, so a 7-column matrix must be [9, 7].
  CHECK_OR_FALSE(transition_dims[0] - 2 == transition_dims[1]);
  // The widths are compared only when both are positive, so a zero or negative extent passes here.
  if (emission_dims[emission_dims.size() - 1] > 0 && transition_dims[1] > 0) {
    CHECK_OR_FALSE(emission_dims[emission_dims.size() - 1] ==
                   transition_dims[transition_dims.size() - 1]);
  }
  if (param_.label != nullptr) {
    const DDim& label_dims = param_.label->dims();
    // Label may carry or drop a trailing dimension of 1: [N, S, 1] or [N, S] with Length, [T, 1]
    // or [T] without it.
    if (param_.length != nullptr) {
      CHECK_OR_FALSE((label_dims.size() == 3UL && label_dims[2] == 1) || label_dims.size() == 2UL);
    } else {
      CHECK_OR_FALSE((label_dims.size() == 2UL && label_dims[1] == 1) || label_dims.size() == 1UL);
    }
    if (emission_dims[0] > 0 && label_dims[0] > 0) {
      CHECK_OR_FALSE(emission_dims[0] == label_dims[0]);
    }
  }
  return true;
}

bool CrfDecodingOpZent::InferShapeImpl() const {
  const DDim& emission_dims = param_.emission->dims();
  if (param_.length != nullptr) {
    param_.viterbi_path->Resize({emission_dims[0], emission_dims[1]});
  } else {
    param_.viterbi_path->Resize({emission_dims[0], int64_t{1}});
  }
  // When path and emission are the same tensor, the LoD is already in place and the copy is
  // skipped.
  if (param_.viterbi_path != param_.emission) param_.viterbi_path->set_lod(param_.emission->lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(crf_decoding_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::CrfDecodingOpZent>("crf_decoding");
}
