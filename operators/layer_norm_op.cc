#include "operators/layer_norm_op.h"

#include <cstdint>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool LayerNormOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Y = BindOutput(op_desc, scope, "Y");
  param_.Mean = BindOutput(op_desc, scope, "Mean");
  param_.Variance = BindOutput(op_desc, scope, "Variance");
  CHECK(param_.X);
  CHECK(param_.Y);
  CHECK(param_.Mean);
  CHECK(param_.Variance);
  // A parameter listed without a name counts as absent.
  param_.Scale = BindOptionalInput(op_desc, scope, "Scale");
  param_.Bias = BindOptionalInput(op_desc, scope, "Bias");
  param_.begin_norm_axis = Attr<int32_t>(op_desc, "begin_norm_axis");
  param_.epsilon = Attr<float>(op_desc, "epsilon");
  return true;
}

bool LayerNormOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  CHECK_OR_FALSE(param_.Mean);
  CHECK_OR_FALSE(param_.Variance);
  return true;
}

bool LayerNormOp::InferShapeImpl() const {
  const DDim& x_dims = param_.X->dims();
  const int32_t rank = static_cast<int32_t>(x_dims.size());
  CHECK(param_.begin_norm_axis >= 0 && param_.begin_norm_axis <= rank)
      << "begin_norm_axis " << param_.begin_norm_axis << " is outside [0, " << rank << "] for X "
      << x_dims;
  param_.Y->Resize(x_dims);
  const int64_t left = x_dims.count(0, param_.begin_norm_axis);
  param_.Mean->Resize({left});
  param_.Variance->Resize({left});
  if (param_.Y != param_.X) param_.Y->set_lod(param_.X->lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(layer_norm_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::LayerNormOp>("layer_norm");
}
