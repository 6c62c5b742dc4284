/*
 * Binds, validates and shapes a modulated deformable convolution. AttachImpl stores Input, Mask
 * and Offset in param_ and the ordinary convolution settings in its nested conv_param, then adds
 * an optional fused activation. It also checks groups, strides and attribute lengths there, which
 * lets CheckShape take a remainder and InferShapeImpl divide and index without repeating those
 * tests. CheckShape must pass before shape inference, which relies on its rank checks.
 */
#include "operators/deformable_conv_op.h"

#include <cstdint>
#include <memory>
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

// Only relu, relu6 and leaky relu fuse into this convolution.
void BindDeformableActivation(const fbs::OpDescView& op_desc, ConvParam* param) {
  // Presence is tested first so that with_act is not read when absent. Without fusion, the
  // activation settings are left untouched.
  if (!op_desc.ContainsAttr("with_act") || !Attr<bool>(op_desc, "with_act")) return;
  ActivationParam& act = param->activation_param;
  act.has_active = true;
  const std::string act_type = Attr<std::string>(op_desc, "act_type");
  if (act_type == "relu") {
    act.active_type = ActivationType::kRelu;
    // Of the three activations, only plain relu also sets fuse_relu; relu6 and leaky relu store a
    // coefficient instead.
    param->fuse_relu = true;
  } else if (act_type == "relu6") {
    act.active_type = ActivationType::kRelu6;
    act.relu_clipped_coef = Attr<float>(op_desc, "fuse_brelu_threshold");
  } else if (act_type == "leaky_relu") {
    act.active_type = ActivationType::kLeakyRelu;
    act.leaky_relu_alpha = Attr<float>(op_desc, "leaky_relu_alpha");
  } else {
    CHECK(false) << "The fused DeformableConv only supports fuse with reluand leaky relu";
  }
}

}  // namespace

bool DeformableConvOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "Input", kVarLabel);
  param_.mask = BindInput(op_desc, scope, "Mask", kVarLabel);
  param_.offset = BindInput(op_desc, scope, "Offset", kVarLabel);
  param_.output = BindOutput(op_desc, scope, "Output", kVarLabel);
  param_.deformable_groups = Attr<int32_t>(op_desc, "deformable_groups");
  param_.im2col_step = Attr<int32_t>(op_desc, "im2col_step");

  // A reference, so the assignments below write straight into param_.
  ConvParam& conv = param_.conv_param;
  conv.filter = BindInput(op_desc, scope, "Filter", kVarLabel);
  conv.strides = Attr<std::vector<int32_t>>(op_desc, "strides");
  conv.groups = Attr<int32_t>(op_desc, "groups");
  conv.dilations =
      std::make_shared<std::vector<int32_t>>(Attr<std::vector<int32_t>>(op_desc, "dilations"));
  conv.paddings =
      std::make_shared<std::vector<int32_t>>(Attr<std::vector<int32_t>>(op_desc, "paddings"));
  // CheckShape takes the remainder by groups and the shape rule divides by
  // the strides and reads one padding and one dilation per stride.
  CHECK_GT(conv.groups, 0) << "deformable_conv: groups must be positive";
  for (int32_t stride : conv.strides) {
    CHECK_GT(stride, 0) << "deformable_conv: every stride must be positive";
  }
  CHECK_GE(conv.paddings->size(), conv.strides.size())
      << "deformable_conv: one padding per stride is needed";
  CHECK_GE(conv.dilations->size(), conv.strides.size())
      << "deformable_conv: one dilation per stride is needed";

  // Input and Output are the only tensors recorded here; Mask, Offset and Filter are not.
  watched_inputs_.push_back(param_.x);
  watched_outputs_.push_back(param_.output);
  conv.bias = BindOptionalInput(op_desc, scope, "Bias");
  BindDeformableActivation(op_desc, &conv);
  return true;
}

bool DeformableConvOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  CHECK_OR_FALSE(param_.conv_param.filter);
  CHECK_OR_FALSE(param_.mask);
  CHECK_OR_FALSE(param_.offset);
  const DDim& in_dims = param_.x->dims();
  const DDim& filter_dims = param_.conv_param.filter->dims();
  CHECK_OR_FALSE(in_dims.size() == 4);
  CHECK_EQ_OR_FALSE(in_dims.size(), filter_dims.size());
  // With a rank of 4 this demands exactly two strides, so the index i + 2 in InferShapeImpl stays
  // within the height and width dims.
  CHECK_OR_FALSE(in_dims.size() - param_.conv_param.strides.size() == 2U);
  CHECK_EQ_OR_FALSE(filter_dims.size(), 4UL);
  CHECK_EQ_OR_FALSE(filter_dims[0] % param_.conv_param.groups, 0);
  CHECK_EQ_OR_FALSE(param_.conv_param.groups, param_.deformable_groups);
  return true;
}

bool DeformableConvOpZent::InferShapeImpl() const {
  const DDim& in = param_.x->dims();
  const DDim& k = param_.conv_param.filter->dims();
  const std::vector<int32_t>& paddings = *param_.conv_param.paddings;
  const std::vector<int32_t>& dilations = *param_.conv_param.dilations;
  const std::vector<int32_t>& strides = param_.conv_param.strides;
  std::vector<int64_t> shape = {in[0], k[0]};
  for (size_t i = 0; i < strides.size(); ++i) {
    // Dilation spreads the kernel: size 3 covers 3 positions at dilation 1 and 5 at dilation 2.
    // Widening to int64_t first keeps the product out of 32-bit arithmetic.
    const int64_t dkernel = int64_t{dilations[i]} * (k[i + 2] - 1) + 1;
    // One padding value applies to both sides. For input 64, kernel 3, dilation 1, padding 1 and
    // stride 2, the span is 64 + 2 - 3 = 63, and 63 / 2 + 1 gives 32.
    const int64_t span = in[i + 2] + 2 * int64_t{paddings[i]} - dkernel;
    shape.push_back(CheckedExtent(span / strides[i] + 1, "deformable_conv"));
  }
  param_.output->Resize(shape);
  if (param_.output != param_.x) param_.output->set_lod(param_.x->lod());
  return true;
}

MORVIK_REGISTER_OPERATORS(deformable_conv_op) {
  RegisterOperator<DeformableConvOpZent>("deformable_conv");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
