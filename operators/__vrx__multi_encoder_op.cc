// No kernel of this library runs it.
#include "operators/__vrx__multi_encoder_op.h"

#include <cstdint>
#include <vector>

#include "core/op_registry.h"
#include "operators/tensor_values.h"
#include "operators/vrx_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

// InferShapeImpl indexes dimensions 0 to 2 without a rank test of its own and relies on this one.
bool VRXMultiEncoderOp::CheckShape() const {
  CHECK_EQ(param_.input->dims().size(), 3UL);
  return true;
}

// Starts from the input's batch, length and hidden size, lets a packed batch override the first
// two, then applies the optional first-token slice and the removal of unit dimensions.
bool VRXMultiEncoderOp::InferShapeImpl() const {
  const DDim& in_dims = param_.input->dims();
  int64_t batch = in_dims[0];
  int64_t len = in_dims[1];
  const int64_t hidden = in_dims[2];
  if (param_.SeqLod != nullptr && param_.SeqLod->IsInitialized()) {
    CHECK(param_.PadSeqLen) << "__vrx__multi_encoder: SeqLod is bound without PadSeqLen";
    // SeqLod holds one more offset than there are sequences: offsets 0, 3, 7 mean a batch of 2.
    batch = param_.SeqLod->numel() - 1;
    // The padded length comes from the value stored in PadSeqLen, not from its shape, so that
    // tensor must hold data before shapes are inferred.
    len = ReadFirstInt32(param_.PadSeqLen, "PadSeqLen");
  }
  // Only the first entry of each list counts, and it must describe the range 0 to 1 on axis 1. The
  // emptiness tests come first because the lists are optional.
  const bool slices_first_token = !param_.slice_starts.empty() && param_.slice_starts[0] == 0 &&
                                  !param_.slice_ends.empty() && param_.slice_ends[0] == 1 &&
                                  !param_.slice_axes.empty() && param_.slice_axes[0] == 1;
  if (!slices_first_token) {
    param_.output->Resize({batch, len, hidden});
    return true;
  }
  const std::vector<int64_t> out_dims = {batch, 1, hidden};
  // Axes are marked rather than erased, so later entries still refer to the original positions and
  // a repeated axis has no further effect.
  std::vector<bool> removed(out_dims.size(), false);
  const std::vector<int32_t>& slice_decrease_axis = param_.slice_decrease_axis;
  for (size_t i = 0; i < slice_decrease_axis.size(); ++i) {
    // This range test must precede the lookups below, which use the axis as an index.
    CHECK(slice_decrease_axis[i] >= 0 && slice_decrease_axis[i] <= 2)
        << "__vrx__multi_encoder: decrease axis " << slice_decrease_axis[i] << " is outside 0 to 2";
    // Only a dimension of size 1 can be dropped without losing elements: from {4, 1, 768}, axis 1
    // leaves {4, 768}, while axis 0 fails.
    CHECK_EQ(out_dims[slice_decrease_axis[i]], 1)
        << "vrx multiencoder with slice decrease dim should be 1";
    removed[slice_decrease_axis[i]] = true;
  }
  std::vector<int64_t> kept;
  for (size_t i = 0; i < out_dims.size(); ++i) {
    if (!removed[i]) kept.push_back(out_dims[i]);
  }
  // When all three dimensions are 1 and all are removed, the single element keeps the shape {1}.
  if (kept.empty()) kept.push_back(1);
  // With norm_before the output stays 3-D, though the axes have still been validated above.
  param_.output->Resize(param_.norm_before ? out_dims : kept);
  return true;
}

bool VRXMultiEncoderOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.input = VrxReadOnly(op_desc, scope, "Input");
  param_.output = VrxWritable(op_desc, scope, ArgSide::kOutput, "Output");
  param_.fc_weight = VrxReadOnlyList(op_desc, scope, "FCWeight");
  param_.fc_bias = VrxReadOnlyList(op_desc, scope, "FCBias");
  param_.ln_scale = VrxReadOnlyList(op_desc, scope, "LNScale");
  param_.ln_bias = VrxReadOnlyList(op_desc, scope, "LNBias");
  param_.SeqLod = VrxOptionalReadOnly(op_desc, scope, ArgSide::kInput, "SeqLod");
  param_.PadSeqLen = VrxOptionalReadOnly(op_desc, scope, ArgSide::kInput, "PadSeqLen");
  param_.mask = VrxOptionalReadOnly(op_desc, scope, ArgSide::kInput, "Mask");
  param_.n_layers = Attr<int32_t>(op_desc, "n_layers");
  param_.hidden_dim = Attr<int32_t>(op_desc, "hidden_dim");
  param_.head_num = Attr<int32_t>(op_desc, "head_num");
  param_.size_per_head = Attr<int32_t>(op_desc, "size_per_head");
  param_.act_type = Attr<std::string>(op_desc, "act_type");
  param_.precision = Attr<std::string>(op_desc, "precision");
  param_.enable_qkv_fusion = Attr<bool>(op_desc, "enable_qkv_fusion");
  param_.norm_before = Attr<bool>(op_desc, "norm_before");
  param_.adaptive_seqlen = Attr<bool>(op_desc, "adaptive_seqlen");
  param_.per_channel = Attr<bool>(op_desc, "per_channel");
  if (VrxFlag(op_desc, "enable_int8") || VrxFlag(op_desc, "enable_int16")) {
    param_.fc_input_max = VrxScales(op_desc, "FCInputMax");
  }
  // Emptying the list first keeps a second attach from appending to the tensors of the first.
  param_.fc_weight_max.clear();
  // FCWeightMax is an attribute that lists variable names, not an input argument, so each name is
  // looked up in the scope directly.
  for (const std::string& name : Attr<std::vector<std::string>>(op_desc, "FCWeightMax")) {
    Variable* tensor = FindVariable(scope, name);
    CHECK(tensor != nullptr);
    param_.fc_weight_max.push_back(tensor->GetMutable<TensorZent>());
  }
  param_.fc_quant_types = Attr<std::vector<std::string>>(op_desc, "FCQuantTypes");
  OptionalAttr(op_desc, "slice_axes", &param_.slice_axes);
  OptionalAttr(op_desc, "slice_starts", &param_.slice_starts);
  OptionalAttr(op_desc, "slice_ends", &param_.slice_ends);
  OptionalAttr(op_desc, "slice_decrease_axis", &param_.slice_decrease_axis);
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__multi_encoder_op) {
  RegisterOperator<VRXMultiEncoderOp>("__vrx__multi_encoder");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
