/*
 * Attaches the convolution operators and infers their output shape, and supplies the padding,
 * geometry and activation helpers that the transposed convolution also calls. AttachImpl reads the
 * description into param_, brings the paddings to begin and end pairs and ends with
 * CheckConvGeometry, whose guarantees the later indexing and divisions rest on. InferShapeImpl
 * then takes batch and channels from the dims and lets AppendConvExtents add the spatial extents.
 * The paddings and dilations sit behind shared pointers, so resolving "SAME" or "VALID" during
 * shape inference rewrites the lists in the record itself.
 */
#include "operators/conv_op.h"

#include <limits>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

// Works back from the wanted output extent to the total padding that yields it. For stride 2 and
// kernel 3, an input of 7 gives out 4 and 3 * 2 + 3 - 7 = 2, split 1 and 1; an input of 8 gives a
// total of 1, split 0 and 1. `stride` must not be 0.
void SamePadding(int64_t in, int32_t stride, int32_t kernel, int32_t* begin, int32_t* end) {
  const int32_t out = static_cast<int32_t>((in + stride - 1) / stride);
  int64_t pad_sum = static_cast<int64_t>(out - 1) * stride + kernel - in;
  // A stride larger than the kernel can leave input to spare: in 4, stride 2, kernel 1 gives -1,
  // and no padding is needed.
  if (pad_sum < 0) pad_sum = 0;
  *begin = static_cast<int32_t>(pad_sum / 2);
  *end = static_cast<int32_t>(pad_sum - *begin);
}

// Needs two paddings and one dilation per stride already in the lists, since it writes by index
// and never resizes. "SAME" is computed from the current dims and not from the old paddings, so
// repeating it after an input resize gives the right values again.
void UpdatePaddingAndDilation(std::vector<int32_t>* paddings, std::vector<int32_t>* dilations,
                              const std::vector<int32_t>& strides,
                              const std::string& padding_algorithm, const DDim& in_dims,
                              const DDim& filter_dims) {
  if (padding_algorithm == "SAME") {
    // Spatial dims start at index 2, after batch and channels. Dilations become 1 because
    // SamePadding counts the kernel without dilation.
    for (size_t i = 0; i < strides.size(); ++i) {
      SamePadding(in_dims[i + 2], strides[i], static_cast<int32_t>(filter_dims[i + 2]),
                  &(*paddings)[2 * i], &(*paddings)[2 * i + 1]);
      (*dilations)[i] = 1;
    }
  } else if (padding_algorithm == "VALID") {
    for (int32_t& pad : *paddings) pad = 0;
  }
}

// Takes 64 bits so that the range test comes before the narrowing; `op` only prefixes the message.
int32_t CheckedExtent(int64_t extent, const char* op) {
  CHECK(extent > 0 && extent <= std::numeric_limits<int32_t>::max())
      << op << ": the output extent " << extent << " is not positive or does not fit 32 bits";
  return static_cast<int32_t>(extent);
}

int32_t ConvOutputSize(int32_t in, int32_t filter, int32_t dilation, int32_t pad_begin,
                       int32_t pad_end, int32_t stride) {
  CHECK_GT(stride, 0) << "conv: every stride must be positive";
  // The extent the filter covers once dilated: filter 3 with dilation 2 spans 5. The int64_t
  // operands keep the product and the sum below from overflowing 32 bits.
  const int64_t dkernel = int64_t{dilation} * (int64_t{filter} - 1) + 1;
  const int64_t span = int64_t{in} + pad_begin + pad_end - dkernel;
  // Input 224, filter 3, dilation 1, paddings 1 and 1, stride 2: span is 223, 223 / 2 gives 111,
  // and the output is 112.
  return CheckedExtent(span / stride + 1, "conv");
}

void CheckPaddingAlgorithm(const std::string& algorithm, const char* op) {
  CHECK(algorithm == "EXPLICIT" || algorithm == "SAME" || algorithm == "VALID")
      << op << ": unknown padding_algorithm \"" << algorithm << "\"";
}

// `extent` is the only part that differs between the two convolution families. `param` is const,
// but its shared lists are not: the paddings and dilations it points to are changed in place.
void AppendConvExtents(const ConvParam& param, const std::string& padding_algorithm,
                       ConvExtentFn extent, std::vector<int64_t>* shape) {
  const DDim& in_dims = param.x->dims();
  const DDim& filter_dims = param.filter->dims();
  std::vector<int32_t>& paddings = *param.paddings;
  std::vector<int32_t>& dilations = *param.dilations;
  // Must run before the loop, which reads the resolved paddings and dilations.
  UpdatePaddingAndDilation(&paddings, &dilations, param.strides, padding_algorithm, in_dims,
                           filter_dims);
  for (size_t i = 0; i < param.strides.size(); ++i) {
    // The casts below would silently drop the high bits of a larger extent.
    CHECK(in_dims[i + 2] <= std::numeric_limits<int32_t>::max() &&
          filter_dims[i + 2] <= std::numeric_limits<int32_t>::max())
        << "conv: spatial extents must fit 32 bits, input " << in_dims << ", filter "
        << filter_dims;
    shape->push_back(extent(static_cast<int32_t>(in_dims[i + 2]),
                            static_cast<int32_t>(filter_dims[i + 2]), dilations[i],
                            paddings[2 * i], paddings[2 * i + 1], param.strides[i]));
  }
}

// The begin and end of dimension i land at 2 * i and 2 * i + 1, the layout the padding code
// indexes by.
std::vector<int32_t> ExpandPaddings(const std::vector<int32_t>& paddings) {
  std::vector<int32_t> expanded;
  expanded.reserve(2 * paddings.size());
  for (int32_t pad : paddings) {
    expanded.push_back(pad);
    expanded.push_back(pad);
  }
  return expanded;
}

// Dereferences the shared paddings and dilations, so both must be set, and the paddings expanded,
// before the call. Later code divides by strides and indexes both lists by stride without testing
// again.
void CheckConvGeometry(const ConvParam& param, const char* op) {
  for (int32_t stride : param.strides) {
    CHECK_GT(stride, 0) << op << ": every stride must be positive";
  }
  CHECK_GT(param.groups, 0) << op << ": groups must be positive";
  CHECK_EQ(param.dilations->size(), param.strides.size())
      << op << ": one dilation per stride is needed";
  for (int32_t dilation : *param.dilations) {
    CHECK_GT(dilation, 0) << op << ": every dilation must be positive";
  }
  CHECK_EQ(param.paddings->size(), 2 * param.strides.size())
      << op << ": two paddings per stride are needed";
}

// Does not set has_active; a caller that needs the block active sets it, as BindFusedActivation
// does.
bool ReadActivationAttrs(const fbs::OpDescView& op_desc, const std::string& name,
                         ActivationParam* act) {
  if (name == "relu6") {
    act->active_type = ActivationType::kRelu6;
    act->relu_clipped_coef = Attr<float>(op_desc, "fuse_brelu_threshold");
  } else if (name == "leaky_relu") {
    act->active_type = ActivationType::kLeakyRelu;
    act->leaky_relu_alpha = Attr<float>(op_desc, "leaky_relu_alpha");
  } else if (name == "hard_swish") {
    act->active_type = ActivationType::kHardSwish;
    act->hard_swish_threshold = Attr<float>(op_desc, "hard_swish_threshold");
    act->hard_swish_scale = Attr<float>(op_desc, "hard_swish_scale");
    act->hard_swish_offset = Attr<float>(op_desc, "hard_swish_offset");
  } else if (name == "hard_sigmoid") {
    act->active_type = ActivationType::kHardSigmoid;
    act->hard_sigmoid_slope = Attr<float>(op_desc, "slope");
    act->hard_sigmoid_offset = Attr<float>(op_desc, "offset");
  } else {
    return false;
  }
  return true;
}

// An absent or false "with_act" counts as success and leaves *param and *act_type untouched. On an
// unknown name has_active is already true, so a caller that gets false should not go on using the
// record.
bool BindFusedActivation(const fbs::OpDescView& op_desc, Scope* scope, bool extended,
                         ConvParam* param, std::string* act_type) {
  if (!op_desc.ContainsAttr("with_act") || !Attr<bool>(op_desc, "with_act")) return true;
  ActivationParam& act = param->activation_param;
  act.has_active = true;
  *act_type = Attr<std::string>(op_desc, "act_type");
  const std::string& name = *act_type;
  // The names from here to "abs" set a fuse_ flag beside active_type; the later ones are told
  // apart by active_type alone.
  if (name == "relu") {
    act.active_type = ActivationType::kRelu;
    param->fuse_relu = true;
  } else if (name == "sigmoid") {
    act.active_type = ActivationType::kSigmoid;
    param->fuse_sigmoid = true;
  } else if (name == "tanh") {
    act.active_type = ActivationType::kTanh;
    param->fuse_tanh = true;
  } else if (name == "swish") {
    act.active_type = ActivationType::kSwish;
    act.swish_scale = Attr<float>(op_desc, "swish_scale");
    param->fuse_swish = true;
  } else if (name == "abs") {
    act.active_type = ActivationType::kAbs;
    param->fuse_abs = true;
  } else if (name == "relu6" || name == "leaky_relu" ||
             (extended && (name == "hard_swish" || name == "hard_sigmoid"))) {
    // The result can be ignored, because the condition lets through only names this helper knows.
    ReadActivationAttrs(op_desc, name, &act);
  } else if (extended && name == "prelu") {
    act.active_type = ActivationType::kPRelu;
    act.prelu_mode = Attr<std::string>(op_desc, "prelu_mode");
    act.prelu_alpha = BindOptionalInput(op_desc, scope, "Prelu_alpha");
  } else {
    return false;
  }
  return true;
}

// Rebinds the input alone; the filter, output and attributes keep what AttachImpl set. An empty
// "Input" list leaves a null pointer, which is fatal at the check.
bool ConvOpZent::AttachInput(const OpDescAPI& op_desc, Scope* scope) {
  // The generic description interface: the helpers take the flatbuffer view.
  const std::vector<std::string> names = op_desc.Input("Input");
  Variable* var = names.empty() ? nullptr : FindVariable(scope, names.front());
  param_.x = var == nullptr ? nullptr : var->GetMutable<TensorZent>();
  CHECK(param_.x);
  return true;
}

bool ConvOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "Input");
  param_.filter = BindInput(op_desc, scope, "Filter");
  param_.output = BindOutput(op_desc, scope, "Output");
  CHECK(param_.x);
  CHECK(param_.filter);
  CHECK(param_.output);
  watched_inputs_.push_back(param_.x);
  watched_outputs_.push_back(param_.output);

  param_.strides = Attr<std::vector<int32_t>>(op_desc, "strides");
  std::vector<int32_t> paddings = Attr<std::vector<int32_t>>(op_desc, "paddings");
  param_.groups = Attr<int32_t>(op_desc, "groups");
  param_.dilations =
      std::make_shared<std::vector<int32_t>>(Attr<std::vector<int32_t>>(op_desc, "dilations"));

  param_.bias = BindOptionalInput(op_desc, scope, "Bias");
  param_.residual_data = BindOptionalInput(op_desc, scope, "ResidualData");

  std::string act_type;
  if (!BindFusedActivation(op_desc, scope, /*extended=*/true, &param_, &act_type)) {
    LOG(FATAL) << "The fused conv only supports fuse with relu, leaky relu, hard_swish, while "
                  "the given activation type is "
               << act_type;
  }
  OptionalAttr(op_desc, "scale_activation_type", &param_.scale_activation_type);
  if (OptionalAttr(op_desc, "fuse_elementwise_op_type", &param_.fuse_elementwise_op_type)) {
    // The second operand is looked up only when an elementwise operation is fused in.
    param_.second_x = BindOptionalInput(op_desc, scope, "SecondInput");
  }
  if (OptionalAttr(op_desc, "padding_algorithm", &padding_algorithm_)) {
    CheckPaddingAlgorithm(padding_algorithm_, "conv2d");
  }
  ReadInt8Block(op_desc, {"Input0_scale", "Filter0_scale", "Output0_scale"}, &param_);

  // Only the list's length is judged here; its match with the strides is left to
  // CheckConvGeometry. Six paddings with two strides pass this test but fail there, where four are
  // needed.
  if (paddings.size() == 2 || paddings.size() == 3) {
    paddings = ExpandPaddings(paddings);
  } else if (paddings.size() != 4 && paddings.size() != 6) {
    LOG(FATAL) << "Paddings size should be the same or twice as the input size.";
  }
  param_.paddings = std::make_shared<std::vector<int32_t>>(std::move(paddings));
  CheckConvGeometry(param_, "conv2d");
  return true;
}

bool ConvOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  CHECK_OR_FALSE(param_.filter);
  const DDim& in_dims = param_.x->dims();
  const DDim& filter_dims = param_.filter->dims();
  CHECK_OR_FALSE(in_dims.size() == 4 || in_dims.size() == 5);
  CHECK_EQ_OR_FALSE(in_dims.size(), filter_dims.size());
  // Rank 4 goes with two strides and rank 5 with three. This keeps the i + 2 indexing of the shape
  // inference inside the dims.
  CHECK_OR_FALSE(in_dims.size() - param_.strides.size() == 2U);
  return true;
}

bool ConvOpZent::InferShapeImpl() const {
  // Channels come from the filter's first dim. Input {1, 3, 224, 224} and filter {64, 3, 7, 7}
  // with stride 2, dilation 1 and paddings of 3 give {1, 64, 112, 112}.
  std::vector<int64_t> output_shape{param_.x->dims()[0], param_.filter->dims()[0]};
  AppendConvExtents(param_, padding_algorithm_, ConvOutputSize, &output_shape);
  param_.output->Resize(DDim(output_shape));
  if (param_.output != param_.x) param_.output->set_lod(param_.x->lod());
  return true;
}

// One class serves all three types: the number of spatial dims follows from the strides, not from
// the type name.
MORVIK_REGISTER_OPERATORS(conv_op) {
  RegisterOperator<ConvOpZent>("conv2d");
  RegisterOperator<ConvOpZent>("conv3d");
  RegisterOperator<ConvOpZent>("depthwise_conv2d");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
