#include "operators/instance_norm_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool InstanceNormOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  AttachInput(op_desc, scope, "X", false, &param_.x);
  AttachInput(op_desc, scope, "Scale", true, &param_.scale);
  AttachInput(op_desc, scope, "Bias", true, &param_.bias);
  AttachOutput(op_desc, scope, "SavedMean", false, &param_.saved_mean);
  AttachOutput(op_desc, scope, "SavedVariance", false, &param_.saved_variance);
  AttachOutput(op_desc, scope, "Y", false, &param_.out);
  param_.epsilon = Attr<float>(op_desc, "epsilon");
  if (OptionalAttr(op_desc, "activation_type", &param_.activation_type)) {
    const std::string& act = param_.activation_type;
    if (act == "relu") {
      param_.fuse_relu = true;
    } else if (act == "relu6" || act == "leaky_relu") {
      param_.alpha = Attr<float>(op_desc, "alpha");
    } else if (!act.empty()) {
      LOG(FATAL) << "unsupported Activation type: " << act << " fuse not support";
    }
  }
  return true;
}

bool InstanceNormOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.out);
  CHECK_OR_FALSE(param_.saved_mean);
  CHECK_OR_FALSE(param_.saved_variance);
  const DDim& x_dims = param_.x->dims();
  CHECK(x_dims.size() >= 2 && x_dims.size() <= 5) << "Input X must have 2 to 5 dimensions.";
  if (param_.scale != nullptr) {
    const DDim& scale_dims = param_.scale->dims();
    CHECK_EQ(scale_dims.size(), 1UL) << "Input Scale must have 1 dimensions.";
    CHECK_EQ(scale_dims[0], x_dims[1]) << "ShapeError: the shape of scale must "
                                       << "equal to the channel of input.";
  }
  if (param_.bias != nullptr) {
    const DDim& bias_dims = param_.bias->dims();
    CHECK_EQ(bias_dims.size(), 1UL) << "Input Bias must have 1 dimensions.";
    CHECK_EQ(bias_dims[0], x_dims[1]) << "ShapeError: the shape of bias must "
                                      << "equal to the channel of input.";
  }
  return true;
}

bool InstanceNormOp::InferShapeImpl() const {
  const DDim& d = param_.x->dims();
  param_.saved_mean->Resize({d[0] * d[1]});
  param_.saved_variance->Resize({d[0] * d[1]});
  param_.out->Resize(d);
  return true;
}

MORVIK_REGISTER_OPERATORS(instance_norm_op) { RegisterOperator<InstanceNormOp>("instance_norm"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
