/*
 * Sizes two outputs of equal shape, one for values and one for positions, by replacing the input's
 * last dimension with K. AttachImpl binds the tensors and requires K to be at least 1; CheckShape
 * then tests the pointers and the axis range.
 */
#include "operators/__vrx__softmax_topk_op.h"

#include "core/op_registry.h"
#include "operators/op_checks.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool VRXSoftmaxTopkOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  CHECK_OR_FALSE(param_.indices);
  const size_t x_rank = param_.x->dims().size();
  // Rank 2 accepts axis -2 to 1; a failure is returned as false.
  CHECK_OR_FALSE(param_.axis >= -static_cast<int>(x_rank) &&
                 param_.axis < static_cast<int>(x_rank));
  return true;
}

bool VRXSoftmaxTopkOp::InferShapeImpl() const {
  // Works on a copy of the dimensions, so resizing output in place cannot change the shape given
  // to indices.
  DDim out = param_.x->dims();
  CHECK_GE(out.size(), 1UL) << "__vrx__softmax_topk needs an input of rank 1 or more";
  // With K of 3, {2, 10} becomes {2, 3}.
  out[out.size() - 1] = param_.K;
  param_.output->Resize(out);
  param_.indices->Resize(out);
  if (param_.output != param_.x) param_.output->set_lod(param_.x->lod());
  if (param_.indices != param_.x) param_.indices->set_lod(param_.x->lod());
  return true;
}

bool VRXSoftmaxTopkOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = scope->FindTensor(FirstInputName(op_desc, "X"));
  param_.output = BindOutput(op_desc, scope, "Out");
  param_.indices = BindOutput(op_desc, scope, "Indices");
  param_.K = Attr<int32_t>(op_desc, "k");
  OptionalAttr(op_desc, "axis", &param_.axis);
  CHECK(param_.x);
  CHECK(param_.output);
  CHECK(param_.indices);
  CHECK_GE(param_.K, 1) << "VRXSoftmaxTopk param K is " << param_.K << " which is not valid";
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__softmax_topk_op) {
  RegisterOperator<VRXSoftmaxTopkOp>("__vrx__softmax_topk");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
