/*
 * Prepares the decoding of box regressions against prior boxes. CheckShape covers presence and
 * rank, while InferShapeImpl compares the element counts with the batch_num and num_priors
 * attributes before giving Bbox the dims of Loc. The class count and share_location flag play no
 * part in the sizes.
 */
#include "operators/decode_bboxes_op.h"

#include <cstdint>

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool DecodeBboxesOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.loc_data = BindInput(op_desc, scope, "Loc", kVarLabel);
  param_.prior_data = BindInput(op_desc, scope, "Prior", kVarLabel);
  param_.bbox_data = BindOutput(op_desc, scope, "Bbox", kVarLabel);
  param_.batch_num = Attr<int32_t>(op_desc, "batch_num");
  param_.num_priors = Attr<int32_t>(op_desc, "num_priors");
  param_.num_loc_classes = Attr<int32_t>(op_desc, "num_loc_classes");
  param_.share_location = Attr<bool>(op_desc, "share_location");
  param_.variance_encoded_in_target = Attr<bool>(op_desc, "variance_encoded_in_target");
  param_.code_type = Attr<std::string>(op_desc, "code_type");
  return true;
}

bool DecodeBboxesOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.loc_data);
  CHECK_OR_FALSE(param_.prior_data);
  CHECK_OR_FALSE(param_.bbox_data);
  CHECK_EQ(param_.loc_data->dims().size(), 2);
  CHECK_EQ(param_.prior_data->dims().size(), 3);
  return true;
}

bool DecodeBboxesOpZent::InferShapeImpl() const {
  // The kernel decodes batch_num x num_priors boxes of Loc against
  // num_priors priors and variances of Prior.
  CHECK_GE(param_.batch_num, 0) << "decode_bboxes: negative batch_num";
  // Both signs are tested because two negative factors would multiply to a plausible positive
  // count.
  CHECK_GE(param_.num_priors, 0) << "decode_bboxes: negative num_priors";
  // The cast makes the whole product 64-bit. With batch_num 3 and num_priors 100, Loc must hold
  // exactly 1200 values.
  const int64_t boxes = static_cast<int64_t>(param_.batch_num) * param_.num_priors * 4;
  CHECK_EQ(param_.loc_data->numel(), boxes)
      << "decode_bboxes: Loc must hold batch_num x num_priors boxes";
  // Each prior takes 8 values, four for the box and four for its variances, so 100 priors need at
  // least 800. A larger Prior is accepted.
  CHECK_GE(param_.prior_data->numel(), static_cast<int64_t>(param_.num_priors) * 8)
      << "decode_bboxes: Prior must hold num_priors boxes and their variances";
  if (param_.bbox_data != param_.loc_data) param_.bbox_data->Resize(param_.loc_data->dims());
  return true;
}

MORVIK_REGISTER_OPERATORS(decode_bboxes_op) {
  RegisterOperator<DecodeBboxesOpZent>("decode_bboxes");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
