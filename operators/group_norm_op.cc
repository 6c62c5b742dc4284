#include "operators/group_norm_op.h"

#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {
namespace {

// The statistics output: `saved` when it names a variable, else `plain`
// when that does; else null.
TensorZent* StatisticOutput(const fbs::OpDescView& op_desc, const Scope* scope, const char* saved,
                            const char* plain) {
  for (const char* name : {saved, plain}) {
    if (!op_desc.Output(name).empty()) return BindOutput(op_desc, scope, name, kVarLabel);
  }
  return nullptr;
}

}  // namespace

bool GroupNormOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  AttachInput(op_desc, scope, "X", false, &param_.x);
  AttachInput(op_desc, scope, "Scale", true, &param_.scale);
  AttachInput(op_desc, scope, "Bias", true, &param_.bias);
  param_.saved_mean = StatisticOutput(op_desc, scope, "SavedMean", "Mean");
  param_.saved_variance = StatisticOutput(op_desc, scope, "SavedVariance", "Variance");
  param_.out = BindOutput(op_desc, scope, "Y", kVarLabel);
  OptionalAttr(op_desc, "data_layout", &param_.data_layout_str);
  param_.epsilon = Attr<float>(op_desc, "epsilon");
  param_.groups = Attr<int32_t>(op_desc, "groups");
  OptionalAttr(op_desc, "channels", &param_.channels);
  return true;
}

bool GroupNormOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.out);
  CHECK_OR_FALSE(param_.saved_mean);
  CHECK_OR_FALSE(param_.saved_variance);
  const DDim& x_dims = param_.x->dims();
  // The channel count the checks use; the kernel's copy keeps -1.
  GroupNormParam param_ = this->param_;
  if (param_.channels == -1 && x_dims.size() >= 2) {
    param_.channels = static_cast<int32_t>(
        param_.data_layout_str == "NCHW" ? x_dims[1] : x_dims[x_dims.size() - 1]);
  }
  CHECK_EQ(param_.data_layout_str, "NCHW") << "data_layout must be NCHW";
  CHECK(x_dims.size() >= 2 && x_dims.size() <= 5) << "Input X must have 2 to 5 dimensions.";
  if (param_.scale != nullptr) {
    const DDim& scale_dims = param_.scale->dims();
    CHECK_EQ(scale_dims.size(), 1UL) << "Input Scale must have 1 dimensions.";
    CHECK_EQ(scale_dims[0], param_.channels)
        << "The Input(Scale)'s first dimension size of Op(group_norm) must be equal to the "
           "number of channels";
  }
  if (param_.bias != nullptr) {
    const DDim& bias_dims = param_.bias->dims();
    CHECK_EQ(bias_dims.size(), 1UL) << "Input Bias must have 1 dimensions.";
    CHECK_EQ(bias_dims[0], param_.channels)
        << "The Input(Bias)'s first dimension size of Op(group_norm) must be equal to the "
           "number of channels";
  }
  CHECK_GT(param_.epsilon, 0.f) << "epsilon should be greater than 0.f";
  CHECK_GE(param_.groups, 1) << "groups should be greater than 1";
  CHECK_LE(param_.groups, param_.channels) << "groups should be less than channels";
  CHECK_EQ(param_.channels % param_.groups, 0) << "The channels should be divisible by groups";
  return true;
}

bool GroupNormOp::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  param_.saved_mean->Resize({x_dims[0], param_.groups});
  param_.saved_variance->Resize({x_dims[0], param_.groups});
  param_.out->Resize(x_dims);
  return true;
}

MORVIK_REGISTER_OPERATORS(group_norm_op) { RegisterOperator<GroupNormOp>("group_norm"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
