/*
 * Binds the boxes and the image information, checks their layout and gives the output the shape of
 * the boxes. The pointers stored by AttachImpl are tested in CheckShape and then used untested in
 * InferShapeImpl.
 */
#include "operators/box_clip_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool BoxClipOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.Input = BindInput(op_desc, scope, "Input", kVarLabel);
  param_.ImInfo = BindInput(op_desc, scope, "ImInfo", kVarLabel);
  param_.Output = BindOutput(op_desc, scope, "Output", kVarLabel);
  return true;
}

bool BoxClipOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.Input);
  CHECK_OR_FALSE(param_.ImInfo);
  CHECK_OR_FALSE(param_.Output);
  const DDim& input_dims = param_.Input->dims();
  const DDim& im_info_dims = param_.ImInfo->dims();
  const size_t input_box_size = input_dims.size();
  // A rank-0 input has no last extent to look at.
  CHECK_OR_FALSE(input_box_size > 0);
  // Just the last extent is fixed, so {50, 4} and {2, 50, 4} both pass.
  CHECK_OR_FALSE(input_dims[input_box_size - 1] == 4);
  CHECK_OR_FALSE(im_info_dims.size() == 2);
  // ImInfo holds three values per row, for example {2, 3} for two rows.
  CHECK_OR_FALSE(im_info_dims[1] == 3);
  return true;
}

bool BoxClipOpZent::InferShapeImpl() const {
  // When both names resolve to one tensor, it already has the right dims and LoD.
  if (param_.Output != param_.Input) {
    param_.Output->Resize(param_.Input->dims());
    param_.Output->set_lod(param_.Input->lod());
  }
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(box_clip_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::BoxClipOpZent>("box_clip");
}
