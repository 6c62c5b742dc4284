#include "operators/sparse_conv_op.h"

#include <vector>

#include "core/op_registry.h"
#include "operators/conv_op.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// The fused activation when "with_act" is true: false, with the name, for
// an "act_type" outside the accepted six.
bool BindSparseActivation(const fbs::OpDescView& op_desc, Scope* scope, SparseConvParam* param,
                          std::string* act_type) {
  if (!op_desc.ContainsAttr("with_act") || !Attr<bool>(op_desc, "with_act")) return true;
  ActivationParam& act = param->fused_activation;
  act.has_active = true;
  *act_type = Attr<std::string>(op_desc, "act_type");
  const std::string& name = *act_type;
  if (name == "relu") {
    act.active_type = ActivationType::kRelu;
    param->fuse_relu = true;
  } else if (name == "prelu") {
    act.active_type = ActivationType::kPRelu;
    act.prelu_mode = Attr<std::string>(op_desc, "prelu_mode");
    act.prelu_alpha = BindInput(op_desc, scope, "Prelu_alpha", kVarLabel);
  } else {
    return ReadActivationAttrs(op_desc, name, &act);
  }
  return true;
}

}  // namespace

bool SparseConvOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "Input", kVarLabel);
  param_.nonzero_weights = BindInput(op_desc, scope, "NonZeroWeights", kVarLabel);
  param_.oc_nonzeros = BindInput(op_desc, scope, "OcNonZeros", kVarLabel);
  param_.diffs = BindInput(op_desc, scope, "Diffs", kVarLabel);
  param_.output = BindOutput(op_desc, scope, "Output", kVarLabel);

  param_.strides = Attr<std::vector<int32_t>>(op_desc, "strides");
  // Inference indexes the input dims and pairs the paddings by the strides.
  CHECK_EQ(param_.strides.size(), 2U) << "sparse_conv2d: strides must hold two values";
  for (int32_t stride : param_.strides) {
    CHECK_GT(stride, 0) << "sparse_conv2d: every stride must be positive";
  }
  std::vector<int32_t> paddings = Attr<std::vector<int32_t>>(op_desc, "paddings");
  param_.groups = Attr<int32_t>(op_desc, "groups");
  param_.dilations =
      std::make_shared<std::vector<int32_t>>(Attr<std::vector<int32_t>>(op_desc, "dilations"));

  param_.bias = BindOptionalInput(op_desc, scope, "Bias");

  std::string act_type;
  if (!BindSparseActivation(op_desc, scope, &param_, &act_type)) {
    LOG(FATAL) << "The fused conv only supports fuse with relu, leaky relu, relu6, while the "
                  "given activation type is "
               << act_type;
  }
  OptionalAttr(op_desc, "first_ic", &param_.first_ic);
  OptionalAttr(op_desc, "flag_semi", &param_.flag_semi);
  ReadInt8Block(op_desc, {"Input0_scale", "Filter0_scale", "Output0_scale"}, &param_);

  if (paddings.size() == 2) {
    paddings = ExpandPaddings(paddings);
  } else if (paddings.size() != 4) {
    LOG(FATAL) << "Paddings size should be the same or twice as the input size.";
  }
  param_.paddings = std::make_shared<std::vector<int32_t>>(std::move(paddings));
  return true;
}

bool SparseConvOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  CHECK_OR_FALSE(param_.nonzero_weights);
  CHECK_OR_FALSE(param_.oc_nonzeros);
  CHECK_OR_FALSE(param_.diffs);
  CHECK_OR_FALSE(param_.x->dims().size() == 4U);
  CHECK_OR_FALSE(param_.oc_nonzeros->dims().size() >= 1U);
  return true;
}

bool SparseConvOp::InferShapeImpl() const {
  const DDim& in = param_.x->dims();
  std::vector<int64_t> shape{in[0], param_.oc_nonzeros->dims()[0]};
  const std::vector<int32_t>& pads = *param_.paddings;
  for (size_t i = 0; i < param_.strides.size(); ++i) {
    const int64_t span = in[2 + i] + pads[2 * i] + pads[2 * i + 1] - 1;
    shape.push_back(CheckedExtent(span / param_.strides[i] + 1, "sparse_conv2d"));
  }
  param_.output->Resize(DDim(shape));
  if (param_.output != param_.x) param_.output->set_lod(param_.x->lod());
  return true;
}

MORVIK_REGISTER_OPERATORS(sparse_conv_op) { RegisterOperator<SparseConvOp>("sparse_conv2d"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
