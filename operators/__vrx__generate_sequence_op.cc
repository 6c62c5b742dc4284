/*
 * Binds and shapes the sequence generator's tensors. AttachImpl stores the tensors and attributes,
 * CheckShape validates axis against the input rank, and InferShapeImpl sizes the output from the
 * input alone; value and dtype are only carried in param_.
 */
#include "operators/__vrx__generate_sequence_op.h"

#include "core/op_registry.h"
#include "operators/op_checks.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool VRXGenerateSequenceOp::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  CHECK_OR_FALSE(param_.output);
  const DDim& x_dims = param_.input->dims();
  const int x_rank = static_cast<int>(x_dims.size());
  // Rank 3 accepts axis -3 to 2, and rank 0 accepts none. The signed cast keeps the negated lower
  // bound negative.
  CHECK(param_.axis >= -static_cast<int>(x_rank) && param_.axis < static_cast<int>(x_rank))
      << "axis: " << param_.axis << ", x_dims: " << x_dims;
  return true;
}

bool VRXGenerateSequenceOp::InferShapeImpl() const {
  // Flattening gives one dimension holding every element, so {2, 3} becomes {6}.
  if (param_.flatten) {
    param_.output->Resize({param_.input->dims().Product()});
  } else if (param_.output != param_.input) {
    param_.output->Resize(param_.input->dims());
  }
  if (param_.output != param_.input) param_.output->set_lod(param_.input->lod());
  return true;
}

bool VRXGenerateSequenceOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.input = scope->FindTensor(FirstInputName(op_desc, "X"));
  param_.output = BindOutput(op_desc, scope, "Out");
  param_.axis = Attr<int32_t>(op_desc, "axis");
  param_.flatten = Attr<bool>(op_desc, "flatten");
  param_.value = Attr<float>(op_desc, "value");
  param_.dtype = Attr<int32_t>(op_desc, "dtype");
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__generate_sequence_op) {
  RegisterOperator<VRXGenerateSequenceOp>("__vrx__generate_sequence");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
