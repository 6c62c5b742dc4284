/*
 * Attaches the transposed convolutions and infers their output shape, reusing the convolution's
 * record and helpers. AttachImpl must run first: it fills param_ and checks the list lengths that
 * InferShapeImpl indexes by. InferShapeImpl gets the base extents from AppendConvExtents with
 * ConvTransposeOutputSize plugged in, then adjusts them by output_size or, failing that, by
 * output_padding.
 */
#include "operators/conv_transpose_op.h"

#include <algorithm>

#include "core/op_registry.h"
#include "operators/conv_op.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

// Computes stride * (in - 1) + dilation * (filter - 1) + 1 less both paddings. Input 4, filter 3,
// dilation 1, stride 2 and paddings 1 and 1 give 6 + 2 + 1 - 2 = 7. Plain int arithmetic would be
// undefined on overflow, which the wrapping helpers avoid.
int32_t ConvTransposeOutputSize(int32_t in, int32_t filter, int32_t dilation, int32_t pad_begin,
                                int32_t pad_end, int32_t stride) {
  const int32_t span =
      arm_semantics::WrapAdd(arm_semantics::WrapMul(stride, arm_semantics::WrapSub(in, 1)),
                             arm_semantics::WrapMul(dilation, arm_semantics::WrapSub(filter, 1)));
  return arm_semantics::WrapSub(arm_semantics::WrapSub(arm_semantics::WrapAdd(span, 1), pad_begin),
                                pad_end);
}

bool ConvTransposeOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "Input");
  param_.filter = BindInput(op_desc, scope, "Filter");
  param_.output = BindOutput(op_desc, scope, "Output");

  param_.strides = Attr<std::vector<int32_t>>(op_desc, "strides");
  std::vector<int32_t> paddings = Attr<std::vector<int32_t>>(op_desc, "paddings");
  param_.groups = Attr<int32_t>(op_desc, "groups");
  std::vector<int32_t> dilations = Attr<std::vector<int32_t>>(op_desc, "dilations");
  OptionalAttr(op_desc, "padding_algorithm", &padding_algorithm_);
  // Only two spatial dims are accepted here: one padding for each, or a begin and end pair for
  // each.
  if (paddings.size() == 2) {
    paddings = ExpandPaddings(paddings);
  } else if (paddings.size() != 4) {
    LOG(FATAL) << "Paddings size should be the same or twice as the input size.";
  }
  param_.paddings = std::make_shared<std::vector<int32_t>>(std::move(paddings));
  param_.dilations = std::make_shared<std::vector<int32_t>>(std::move(dilations));

  ReadInt8Block(op_desc, {"Input0_scale", "Filter0_scale", "Output0_scale"}, &param_);
  param_.bias = BindOptionalInput(op_desc, scope, "Bias");

  std::string act_type;
  // With `extended` false, "hard_swish", "hard_sigmoid" and "prelu" are refused and end the
  // process.
  if (!BindFusedActivation(op_desc, scope, /*extended=*/false, &param_, &act_type)) {
    CHECK(false) << "The fused conv only supports fuse with relu and leaky relu";
  }

  OptionalAttr(op_desc, "output_size", &param_.output_size);
  OptionalAttr(op_desc, "output_padding", &param_.output_padding);
  CheckConvGeometry(param_, "conv2d_transpose");
  // These two limits keep the shape inference's loops, which run over output_size and
  // output_padding, inside the strides and the output shape.
  CHECK_LE(param_.output_size.size(), param_.strides.size())
      << "conv2d_transpose: at most one output_size per stride";
  CHECK_LE(param_.output_padding.size(), param_.strides.size())
      << "conv2d_transpose: at most one output_padding per stride";
  return true;
}

bool ConvTransposeOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.filter);
  CHECK_OR_FALSE(param_.output);
  const DDim& in_dims = param_.x->dims();
  const DDim& filter_dims = param_.filter->dims();
  CHECK_OR_FALSE(in_dims.size() == 4 || in_dims.size() == 5);
  CHECK_EQ_OR_FALSE(in_dims.size(), filter_dims.size());
  CHECK_OR_FALSE(in_dims.size() - param_.strides.size() == 2U);
  // The input channels must split evenly: 6 channels fit 3 groups but not 4. CheckConvGeometry has
  // already ruled out a groups value of 0, which would make the remainder undefined.
  CHECK_OR_FALSE(in_dims[1] % param_.groups == 0);
  // With the equal-rank test above, this narrows the accepted input to rank 4.
  CHECK_EQ_OR_FALSE(filter_dims.size(), 4UL);
  return true;
}

// The filter's second dim holds the output channels of one group, so 32 with 2 groups gives 64.
bool ConvTransposeOpZent::InferShapeImpl() const {
  std::vector<int64_t> output_shape{param_.x->dims()[0],
                                    param_.filter->dims()[1] * param_.groups};
  AppendConvExtents(param_, padding_algorithm_, ConvTransposeOutputSize, &output_shape);
  // Taken after AppendConvExtents, so under "SAME" the output_padding limit below sees dilations
  // of 1.
  const std::vector<int32_t>& dilations = *param_.dilations;
  if (!param_.output_size.empty()) {
    // A strided convolution maps several input sizes to one output size, and output_size picks
    // among them. With a base extent of 7 and stride 2, 7 and 8 are accepted and 9 is fatal. A
    // list shorter than the strides leaves the remaining extents at their base value, and
    // output_padding is ignored.
    for (size_t i = 0; i < param_.output_size.size(); ++i) {
      CHECK_LT(param_.output_size[i], output_shape[i + 2] + param_.strides[i])
          << "set output_size error, the output_size should less than "
          << output_shape[i + 2] + param_.strides[i] << ", but the value is "
          << param_.output_size[i];
      CHECK_GE(param_.output_size[i], output_shape[i + 2])
          << "set output_size error, the output_size should greater than or "
          << "equal to " << output_shape[i + 2] << ", but the value is " << param_.output_size[i];
      output_shape[i + 2] = param_.output_size[i];
    }
  } else if (!param_.output_padding.empty()) {
    // Unlike output_size, this list must cover every spatial dim; the test is reached only when
    // output_size is empty.
    CHECK_EQ(param_.output_padding.size(), param_.strides.size())
        << "the size of output_padding and the size of stride should be same, "
        << "but output_padding's size is " << param_.output_padding.size()
        << ", stride's size is " << param_.strides.size();
    for (size_t i = 0; i < param_.output_padding.size(); ++i) {
      CHECK_GE(param_.output_padding[i], 0)
          << "the output_padding should be great than 0, "
          << "but output_padding is " << param_.output_padding[i];
      // Stride 2 with dilation 1 allows 0 or 1. The parentheses around std::max keep a macro named
      // max from expanding.
      CHECK_LT(param_.output_padding[i], (std::max)(param_.strides[i], dilations[i]))
          << "the output_padding should be less than max(strides, dilations), "
          << "but output_padding is " << param_.output_padding[i] << ", strides is "
          << param_.strides[i] << ", dilations is " << dilations[i];
    }
    for (size_t i = 0; i < param_.output_padding.size(); ++i) {
      output_shape[i + 2] += param_.output_padding[i];
    }
  }
  param_.output->Resize(DDim(output_shape));
  return true;
}

MORVIK_REGISTER_OPERATORS(conv_transpose_op) {
  RegisterOperator<ConvTransposeOpZent>("conv2d_transpose");
  RegisterOperator<ConvTransposeOpZent>("depthwise_conv2d_transpose");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
