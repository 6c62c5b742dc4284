/*
 * Reads the scale, the bias and an optional fused activation from the description and gives Out
 * the shape of X. AttachImpl stops on a missing tensor, whereas CheckShape reports one by
 * returning false.
 */
#include "operators/scale_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ScaleOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X");
  param_.output = BindOutput(op_desc, scope, "Out");
  param_.scale = Attr<float>(op_desc, "scale");
  param_.bias = Attr<float>(op_desc, "bias");
  param_.bias_after_scale = Attr<bool>(op_desc, "bias_after_scale");
  // Set before the branches because relu reads no alpha attribute and so keeps 6; relu6 and
  // leaky_relu overwrite it.
  param_.alpha = 6.f;
  if (OptionalAttr(op_desc, "activation_type", &param_.activation_type)) {
    const std::string& act = param_.activation_type;
    if (act == "relu") {
      param_.has_activation = true;
    } else if (act == "relu6" || act == "leaky_relu") {
      param_.alpha = Attr<float>(op_desc, "alpha");
      param_.has_activation = true;
    } else {
      CHECK(false) << "The fused conv only supports fuse with relu and leaky relu";
    }
    // Reached only when the activation_type lookup succeeds, so a second scale and bias are never
    // read without an activation.
    if (OptionalAttr(op_desc, "fuse_scaleact", &param_.fuse_scaleact)) {
      param_.scale1 = Attr<float>(op_desc, "scale1");
      param_.bias1 = Attr<float>(op_desc, "bias1");
    }
  }
  CHECK(param_.x);
  CHECK(param_.output);
  return true;
}

bool ScaleOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  return true;
}

bool ScaleOp::InferShapeImpl() const {
  if (param_.output != param_.x) param_.output->Resize(param_.x->dims());
  return true;
}

MORVIK_REGISTER_OPERATORS(scale_op) { RegisterOperator<ScaleOp>("scale"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
