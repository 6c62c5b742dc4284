#include "operators/grid_sampler_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool GridSamplerOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.grid = BindInput(op_desc, scope, "Grid", kVarLabel);
  param_.out = BindOutput(op_desc, scope, "Output", kVarLabel);
  OptionalAttr(op_desc, "align_corners", &param_.align_corners);
  OptionalAttr(op_desc, "padding_mode", &param_.padding_mode);
  OptionalAttr(op_desc, "mode", &param_.mode);
  return true;
}

bool GridSamplerOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.out);
  CHECK_OR_FALSE(param_.grid);
  const DDim& x_dims = param_.x->dims();
  const DDim& grid_dims = param_.grid->dims();
  CHECK_EQ(x_dims.size(), 4UL) << "Input must have 4 dimensions.";
  CHECK_EQ(grid_dims.size(), 4UL) << "Grid must have 4 dimensions.";
  CHECK_EQ(grid_dims[0], x_dims[0]) << "Input(X) dims[0] and Input(Grid) dims[0] should be equal.";
  CHECK_EQ(grid_dims[1], x_dims[2]) << "Input(X) dims[2] and Input(Grid) dims[1] should be equal.";
  CHECK_EQ(grid_dims[2], x_dims[3]) << "Input(X) dims[3] and Input(Grid) dims[2] should be equal.";
  // Each grid position holds one (x, y) pair.
  CHECK_EQ(grid_dims[3], 2) << "Input(Grid) dims[3] should be 2.";
  return true;
}

bool GridSamplerOp::InferShapeImpl() const {
  param_.out->Resize(param_.x->dims());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(grid_sampler_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::GridSamplerOp>("grid_sampler");
}
