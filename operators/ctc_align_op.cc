/*
 * Sets up CTC alignment of token sequences, given either as a LoD input or as a padded input with
 * lengths. AttachImpl fills param_, CheckShape insists on one of the two descriptions, and
 * InferShapeImpl sizes the outputs.
 */
#include "operators/ctc_align_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool CtcAlignOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  AttachInput(op_desc, scope, "Input", false, &param_.input);
  // The length tensors may stay null; later code tests both before using them.
  AttachInput(op_desc, scope, "InputLength", true, &param_.input_length);
  AttachOutput(op_desc, scope, "Output", false, &param_.output);
  AttachOutput(op_desc, scope, "OutputLength", true, &param_.output_length);
  param_.blank = Attr<int32_t>(op_desc, "blank");
  param_.merge_repeated = Attr<bool>(op_desc, "merge_repeated");
  param_.padding_value = Attr<int32_t>(op_desc, "padding_value");
  return true;
}

bool CtcAlignOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.input != nullptr);
  CHECK_OR_FALSE(param_.output != nullptr);
  const LoD& input_lod = param_.input->lod();
  const TensorZent* input_length = param_.input_length;
  CHECK_OR_FALSE(!input_lod.empty() || input_length != nullptr);
  return true;
}

bool CtcAlignOpZent::InferShapeImpl() const {
  const DDim& input_dims = param_.input->dims();
  // Input's dims serve as an upper bound, as alignment removes blanks and repeats but adds no
  // steps.
  param_.output->Resize(input_dims);
  // Both lengths must be bound, otherwise OutputLength keeps its dims.
  if (param_.input_length != nullptr && param_.output_length != nullptr) {
    CHECK_GE(input_dims.size(), 1u) << "ctc_align: Input has no rows";
    param_.output_length->Resize({input_dims[0], int64_t{1}});
  }
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(ctc_align_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::CtcAlignOpZent>("ctc_align");
}
