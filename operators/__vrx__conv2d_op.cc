#include "operators/__vrx__conv2d_op.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/op_registry.h"
#include "operators/conv_op.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// The output extents are 32-bit values: every step of the formula must fit.
int32_t Narrow32(int64_t v, const char* what) {
  CHECK(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
      << "__vrx__conv2d: " << what << " " << v << " does not fit 32 bits";
  return static_cast<int32_t>(v);
}

int32_t OutputExtent(int64_t in, int32_t pad_begin, int32_t pad_end, int32_t dilation,
                     int64_t filter, int32_t stride) {
  const int64_t in32 = Narrow32(in, "input extent");
  const int64_t k32 = Narrow32(filter, "filter extent");
  const int64_t span = Narrow32(int64_t{dilation} * (k32 - 1) + 1, "dilated filter extent");
  const int64_t padded = Narrow32(in32 + pad_begin + pad_end, "padded extent");
  const int64_t diff = Narrow32(padded - span, "output span");
  return Narrow32(diff / stride + 1, "output extent");
}

}  // namespace

bool VRXConv2dOp::CheckShape() const {
  CHECK(param_.input) << "Input(Input) of ConvVRXOp should not be null.";
  CHECK(param_.output) << "Output(Output) of ConvVRXOp should not be null.";
  CHECK(param_.filter) << "Input(Filter) of ConvVRXOp should not be null.";
  const DDim& in_dims = param_.input->dims();
  const DDim& filter_dims = param_.filter->dims();
  const int64_t groups = param_.groups[0];
  CHECK_EQ(in_dims.size(), 4UL) << "Conv intput should be 4-D tensor.";
  CHECK_EQ(in_dims.size(), filter_dims.size())
      << "Conv input dimension and filter dimension should be the same.";
  CHECK_EQ(in_dims.size() - param_.strides.size(), 2U)
      << "Conv input dimension and strides dimension should be consistent.";
  CHECK_EQ(in_dims[1], filter_dims[1] * groups)
      << "The number of input channels should be equal to filter channels * groups.";
  CHECK_EQ(filter_dims[0] % groups, 0)
      << "The number of output channels should be divided by groups.";
  return true;
}

bool VRXConv2dOp::InferShapeImpl() const {
  const DDim& in_dims = param_.input->dims();
  const DDim& filter_dims = param_.filter->dims();
  std::vector<int32_t>& paddings = *param_.paddings;
  std::vector<int32_t>& dilations = *param_.dilations;
  UpdatePaddingAndDilation(&paddings, &dilations, param_.strides, padding_algorithm_, in_dims,
                           filter_dims);
  std::vector<int64_t> out = {in_dims[0], filter_dims[0]};
  for (size_t i = 0; i < param_.strides.size(); ++i) {
    out.push_back(OutputExtent(in_dims[i + 2], paddings[2 * i], paddings[2 * i + 1], dilations[i],
                               filter_dims[i + 2], param_.strides[i]));
  }
  param_.output->Resize(out);
  param_.output_max->Resize({4});
  if (param_.output != param_.input) param_.output->set_lod(param_.input->lod());
  if (param_.has_branch) {
    CHECK(param_.branch) << "has_branch is set but no Branch is bound";
    const DDim& branch_dims = param_.branch->dims();
    CHECK_EQ(branch_dims.size(), 4UL) << "ConvVRXOp branch should be 4-D tensor.";
  }
  return true;
}

bool VRXConv2dOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  const VrxInputsAndOutputs io = VrxBindInputFilterOutputs(op_desc, scope);
  param_.input = io.input;
  param_.filter = io.filter;
  param_.output = io.output;
  param_.output_max = io.output_max;
  param_.op_type = Attr<std::vector<int>>(op_desc, "op_type");
  param_.place_x = Attr<std::vector<int>>(op_desc, "place_x");
  param_.place_y = Attr<std::vector<int>>(op_desc, "place_y");
  param_.place_z = Attr<std::vector<int>>(op_desc, "place_z");
  param_.filter_dims = Attr<std::vector<int>>(op_desc, "filter_dims");
  CHECK_EQ(param_.filter_dims.size(), 4UL);
  param_.strides = Attr<std::vector<int>>(op_desc, "strides");
  CHECK_EQ(param_.strides.size(), 2UL);
  for (int32_t stride : param_.strides) CHECK(stride != 0) << "a stride of 0";
  const std::vector<int32_t> paddings = Attr<std::vector<int>>(op_desc, "paddings");
  const std::vector<int32_t> dilations = Attr<std::vector<int>>(op_desc, "dilations");
  CHECK_EQ(dilations.size(), 2UL);
  param_.dilations = std::make_shared<std::vector<int32_t>>(dilations);
  param_.groups = Attr<std::vector<int>>(op_desc, "groups");
  CHECK_EQ(param_.groups.size(), 1UL);
  CHECK(param_.groups[0] != 0) << "a groups entry of 0";
  param_.act_type = Attr<std::vector<int>>(op_desc, "act_type");
  CHECK_EQ(param_.act_type.size(), 1UL);
  param_.act_param = Attr<std::vector<float>>(op_desc, "act_param");
  CHECK_EQ(param_.act_param.size(), 1UL);
  param_.has_branch = Attr<bool>(op_desc, "has_branch");
  param_.block_lod = Attr<std::vector<int>>(op_desc, "block_lod");
  param_.has_bias = Attr<bool>(op_desc, "has_bias");
  param_.branch = VrxOptionalReadOnly(op_desc, scope, ArgSide::kInput, "Branch");
  param_.bias = VrxOptionalReadOnly(op_desc, scope, ArgSide::kInput, "Bias");
  if (VrxFlag(op_desc, "has_input_max")) {
    param_.input_max = VrxWritable(op_desc, scope, ArgSide::kInput, "InputMax");
  }
  if (VrxFlag(op_desc, "enable_int8")) {
    param_.enable_int8 = true;
    param_.input_scale = VrxFirstScale(op_desc, "Input0_scale");
    param_.filter_scale = VrxFirstScale(op_desc, "Filter0_scale");
    param_.output_scale = VrxFirstScale(op_desc, "Output0_scale");
    if (VrxFlag(op_desc, "has_branch")) {
      param_.branch_scale = VrxFirstScale(op_desc, "Branch0_scale");
    }
  }
  if (VrxFlag(op_desc, "enable_int16")) {
    param_.enable_int16 = true;
    param_.input_scale = VrxFirstScale(op_desc, "Input0_scale");
    param_.filter_scale = VrxFirstScale(op_desc, "Filter0_scale");
  }
  OptionalAttr(op_desc, "padding_algorithm", &padding_algorithm_);
  param_.paddings =
      std::make_shared<std::vector<int32_t>>(VrxWidenPaddings(paddings, param_.strides.size()));
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__conv2d_op) { RegisterOperator<VRXConv2dOp>("__vrx__conv2d"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
