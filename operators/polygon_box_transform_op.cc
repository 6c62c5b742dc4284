/*
 * Binds the input and output of the operator, insists on a 4-D input and gives the output the same
 * shape.
 */
#include "operators/polygon_box_transform_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool PolygonBoxTransformOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // A missing variable leaves the field null for CheckShape to report.
  param_.input = BindInput(op_desc, scope, "Input");
  param_.output = BindOutput(op_desc, scope, "Output");
  return true;
}

bool PolygonBoxTransformOp::CheckShape() const {
  // Both pointers are tested first because the rank test, and later InferShapeImpl, dereference
  // them without a test of their own.
  CHECK(param_.input);
  CHECK(param_.output);
  CHECK_EQ(param_.input->dims().size(), 4UL) << "polygon_box_transform only support 4-D input.";
  return true;
}

bool PolygonBoxTransformOp::InferShapeImpl() const {
  // When the operator works in place the output already has these dims and LoD, so nothing is
  // copied onto itself.
  if (param_.output != param_.input) {
    param_.output->Resize(param_.input->dims());
    param_.output->set_lod(param_.input->lod());
  }
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(polygon_box_transform_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::PolygonBoxTransformOp>(
      "polygon_box_transform");
}
