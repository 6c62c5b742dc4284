/*
 * Sets up the fully connected operator: AttachImpl fills param_ from the op description and scope,
 * CheckShape compares the bound shapes, and InferShapeImpl sizes the output. Both shape methods
 * resolve in_num_col_dims through ColumnDims on the current input, so a stored -1 follows inputs
 * whose rank changes between runs. Nothing here computes the product itself; BindParamToKernel in
 * the header hands param_ to a kernel.
 */
#include "operators/__vrx__fc_op.h"

#include <cstdint>
#include <vector>

#include "core/op_registry.h"
#include "operators/fc_op.h"
#include "operators/op_checks.h"
#include "operators/op_with_param.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// -1 flattens at the last dimension of the input.
int32_t ColumnDims(int32_t in_num_col_dims, const DDim& input_dims) {
  // A 3-D input with -1 gives 2; other values, negative ones included, pass through for the
  // callers to test.
  return in_num_col_dims == -1 ? static_cast<int32_t>(input_dims.size()) - 1 : in_num_col_dims;
}

}  // namespace

bool VRXFcOp::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  CHECK_OR_FALSE(param_.output);
  CHECK_OR_FALSE(param_.w);
  const DDim& input_dims = param_.input->dims();
  const DDim& w_dims = param_.w->dims();
  CHECK_EQ_OR_FALSE(w_dims.size(), 2UL);
  // A transposed filter is stored with its output width first: {64, 128} with transpose_w takes
  // 128 input columns and yields 64.
  int64_t w_dims_0 = param_.transpose_w ? w_dims[1] : w_dims[0];
  int64_t w_dims_1 = param_.transpose_w ? w_dims[0] : w_dims[1];
  if (param_.bias != nullptr) {
    const DDim& bias_dims = param_.bias->dims();
    if (bias_dims.size() == 1) {
      CHECK_EQ_OR_FALSE(bias_dims[0], w_dims_1);
    } else if (bias_dims.size() == 2) {
      CHECK_EQ_OR_FALSE(bias_dims[0], 1);
      CHECK_EQ_OR_FALSE(bias_dims[1], w_dims_1);
    }
  }
  const int32_t in_num_col_dims = ColumnDims(param_.in_num_col_dims, input_dims);
  // The cast turns a negative count into a huge one, so this single comparison rejects both
  // negative and too large values before the flattening uses them.
  CHECK_GT_OR_FALSE(input_dims.size(), static_cast<size_t>(in_num_col_dims));
  const DDim in_mat_dims = FlattenDimsTo2D(input_dims, in_num_col_dims);
  // An input of {2, 3, 4} split at 1 flattens to {2, 12}, so the filter must take 12 columns.
  CHECK_EQ_OR_FALSE(in_mat_dims[1], w_dims_0);
  return true;
}

bool VRXFcOp::InferShapeImpl() const {
  const DDim& input_dims = param_.input->dims();
  const int32_t in_num_col_dims = ColumnDims(param_.in_num_col_dims, input_dims);
  CHECK(in_num_col_dims >= 0 && static_cast<size_t>(in_num_col_dims) <= input_dims.size())
      << "__vrx__fc: in_num_col_dims " << param_.in_num_col_dims << " does not fit the input "
      << input_dims;
  // The leading dimensions are kept and the filter's output width is appended: {2, 3, 4} split at
  // 2 with a {4, 8} filter gives {2, 3, 8}.
  std::vector<int64_t> out(input_dims.data().begin(), input_dims.data().begin() + in_num_col_dims);
  out.push_back(param_.transpose_w ? param_.w->dims()[0] : param_.w->dims()[1]);
  param_.output->Resize(out);
  if (param_.output != param_.input) param_.output->set_lod(param_.input->lod());
  return true;
}

bool VRXFcOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  const VrxInputsAndOutputs io = VrxBindInputFilterOutputs(op_desc, scope);
  param_.input = io.input;
  param_.w = io.filter;
  param_.output = io.output;
  param_.output_max = io.output_max;
  param_.act_type = Attr<int32_t>(op_desc, "act_type");
  param_.act_param = Attr<float>(op_desc, "act_param");
  param_.has_bias = Attr<bool>(op_desc, "has_bias");
  param_.in_num_col_dims = Attr<int32_t>(op_desc, "in_num_col_dims");
  param_.transpose_x = Attr<bool>(op_desc, "transpose_x");
  param_.transpose_w = Attr<bool>(op_desc, "transpose_w");
  OptionalAttr(op_desc, "alpha", &param_.alpha);
  param_.bias = VrxOptional(op_desc, scope, ArgSide::kInput, "Bias");
  if (VrxFlag(op_desc, "has_input_max")) {
    param_.input_max = VrxWritable(op_desc, scope, ArgSide::kInput, "InputMax");
  }
  if (VrxFlag(op_desc, "enable_int8")) {
    param_.enable_int8 = true;
    param_.input_scale = VrxFirstScale(op_desc, "Input0_scale");
    param_.weight_scale = VrxScales(op_desc, "Filter0_scale");
    param_.output_scale = VrxFirstScale(op_desc, "Output0_scale");
    param_.per_channel = Attr<bool>(op_desc, "per_channel");
  }
  // Reads the same two scale attributes as the 8-bit branch, but neither an output scale nor
  // per_channel.
  if (VrxFlag(op_desc, "enable_int16")) {
    param_.enable_int16 = true;
    param_.input_scale = VrxFirstScale(op_desc, "Input0_scale");
    param_.weight_scale = VrxScales(op_desc, "Filter0_scale");
  }
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__fc_op) { RegisterOperator<VRXFcOp>("__vrx__fc"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
