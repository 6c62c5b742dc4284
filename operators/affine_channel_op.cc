/*
 * Binds a 4-D tensor with its one-dimensional Scale and Bias, and gives the output the input's
 * dimensions. CheckShape uses the data layout read by AttachImpl to find the channel axis that
 * both vectors must match. InferShapeImpl only resizes Out and sets no LoD.
 */
#include "operators/affine_channel_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool AffineChannelOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Scale = BindInput(op_desc, scope, "Scale");
  param_.Bias = BindInput(op_desc, scope, "Bias");
  OptionalAttr(op_desc, "data_layout", &param_.data_layout);
  param_.Out = BindOutput(op_desc, scope, "Out");
  return true;
}

bool AffineChannelOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Scale);
  CHECK_OR_FALSE(param_.Bias);
  CHECK_OR_FALSE(param_.Out);
  const DDim& x_dims = param_.X->dims();
  const DDim& scale_dims = param_.Scale->dims();
  const DDim& bias_dims = param_.Bias->dims();
  // The ranks are settled first because the layout tests below index x_dims up to 3.
  CHECK_OR_FALSE(x_dims.size() == 4);
  CHECK_OR_FALSE(scale_dims.size() == 1);
  CHECK_OR_FALSE(bias_dims.size() == 1);
  CHECK_OR_FALSE(scale_dims == bias_dims);
  // With X of {2, 64, 56, 56} in NCHW, Scale and Bias need 64 entries; the same data in NHWC is
  // {2, 56, 56, 64}, and the 64 is found at index 3.
  if (param_.data_layout == "NCHW") {
    CHECK_OR_FALSE(scale_dims[0] == x_dims[1] && bias_dims[0] == x_dims[1]);
  } else if (param_.data_layout == "NHWC") {
    CHECK_OR_FALSE(scale_dims[0] == x_dims[3] && bias_dims[0] == x_dims[3]);
  }
  return true;
}

bool AffineChannelOpZent::InferShapeImpl() const {
  param_.Out->Resize(param_.X->dims());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(affine_channel_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::AffineChannelOpZent>("affine_channel");
}
