/*
 * Binds a fused block whose layout is described by integer lists and whose output keeps the
 * input's shape. AttachImpl checks the list lengths that later code depends on, and binds the
 * branch and bias tensors only when their flags are set. CheckShape then compares the input with
 * the filter attribute and, if present, the branch.
 */
#include "operators/__vrx__squeeze_excitation_op.h"

#include <cstdint>
#include <vector>

#include "core/op_registry.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool VRXSqueezeExcitationOp::CheckShape() const {
  // These pointer checks come before the dimension reads below, which dereference the input.
  CHECK(param_.input) << "Input(input) of VRXSqueezeExcitationOp should not be null.";
  CHECK(param_.filter) << "Input(weight) of VRXSqueezeExcitationOp should not be null.";
  CHECK(param_.output) << "Output(output) of VRXSqueezeExcitationOp should not be null.";
  const DDim& in_dims = param_.input->dims();
  const std::vector<int32_t>& filter_dims = param_.filter_dims;
  const int32_t channel = static_cast<int32_t>(in_dims[1]);
  // The channel count is compared with the filter_dims attribute rather than the filter tensor's
  // own shape: 64 input channels need a second entry of 64.
  CHECK_EQ(channel, filter_dims[1]);
  if (param_.has_branch) {
    CHECK_EQ(in_dims.size(), 4UL) << "VRXSqueezeExcitationOp intput should be 4-D tensor.";
    const DDim& branch_dims = param_.branch->dims();
    CHECK_EQ(branch_dims.size(), 4UL) << "VRXSqueezeExcitationOp branch should be 4-D tensor.";
    // The branch must match the input in all four dimensions; no broadcasting is allowed.
    for (size_t i = 0; i < 4; ++i) CHECK_EQ(in_dims[i], branch_dims[i]);
  }
  return true;
}

bool VRXSqueezeExcitationOp::InferShapeImpl() const {
  param_.output->Resize(param_.input->dims());
  if (param_.output != param_.input) param_.output->set_lod(param_.input->lod());
  return true;
}

bool VRXSqueezeExcitationOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.input = VrxWritable(op_desc, scope, ArgSide::kInput, "Input");
  param_.filter = VrxWritable(op_desc, scope, ArgSide::kInput, "Filter");
  param_.output = VrxWritable(op_desc, scope, ArgSide::kOutput, "Output");
  param_.op_type = Attr<std::vector<int>>(op_desc, "op_type");
  param_.place_x = Attr<std::vector<int>>(op_desc, "place_x");
  param_.place_y = Attr<std::vector<int>>(op_desc, "place_y");
  param_.place_z = Attr<std::vector<int>>(op_desc, "place_z");
  param_.filter_dims = Attr<std::vector<int>>(op_desc, "filter_dims");
  // CheckShape reads entry 1 of this list without testing its length.
  CHECK_EQ(param_.filter_dims.size(), 2UL);
  param_.block_lod = Attr<std::vector<int>>(op_desc, "block_lod");
  param_.act_type = Attr<std::vector<int>>(op_desc, "act_type");
  // Activation types and their parameters are lists of equal length, three entries each.
  CHECK_EQ(param_.act_type.size(), 3UL);
  param_.act_param = Attr<std::vector<float>>(op_desc, "act_param");
  CHECK_EQ(param_.act_param.size(), 3UL);
  param_.has_branch = Attr<bool>(op_desc, "has_branch");
  param_.has_bias = Attr<bool>(op_desc, "has_bias");
  // CheckShape dereferences the branch under this same flag, so the two conditions must stay in
  // step.
  if (param_.has_branch) param_.branch = VrxWritable(op_desc, scope, ArgSide::kInput, "Branch");
  if (param_.has_bias) param_.bias = VrxWritable(op_desc, scope, ArgSide::kInput, "Bias");
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__squeeze_excitation_op) {
  RegisterOperator<VRXSqueezeExcitationOp>("__vrx__squeeze_excitation_block");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
