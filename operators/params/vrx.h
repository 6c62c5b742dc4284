// Parameter records of the accelerator's fused block and network
// operators ("__vrx__" types). No kernel of this library reads them; the
// lists, codes and places are copied as the model stores them for an
// accelerator kernel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// __vrx__conv2d and __vrx__squeeze_excitation_block.
struct VRXBlockFuseParam : ParamBase {
  TensorZent* input{nullptr};
  TensorZent* filter{nullptr};
  const TensorZent* bias{nullptr};
  const TensorZent* branch{nullptr};
  TensorZent* input_max{nullptr};
  TensorZent* output{nullptr};
  TensorZent* output_max{nullptr};
  std::vector<int32_t> op_type;
  std::vector<int32_t> place_x;
  std::vector<int32_t> place_y;
  std::vector<int32_t> place_z;
  std::vector<int32_t> filter_dims;
  std::vector<int32_t> strides;
  // Top, bottom, left, right; shared with the kernel's copy, so that the
  // shape inference's resolution of "SAME" and "VALID" reaches it.
  std::shared_ptr<std::vector<int32_t>> paddings;
  std::shared_ptr<std::vector<int32_t>> dilations;
  std::vector<int32_t> groups;
  std::vector<int32_t> act_type;
  std::vector<float> act_param;
  std::vector<int32_t> block_lod;
  bool has_bias{false};
  bool has_branch{false};
  bool enable_int8{false};
  bool enable_int16{false};
  float input_scale{0.f};
  float filter_scale{0.f};
  float output_scale{0.f};
  float branch_scale{0.f};
};

// __vrx__resnet50: a whole image backbone, [N, 2048, 1, 1] out.
struct VRXResNet50Param : ParamBase {
  const TensorZent* input{nullptr};
  std::vector<const TensorZent*> filter;
  std::vector<const TensorZent*> bias;
  std::vector<const TensorZent*> max_filter;
  TensorZent* output{nullptr};
};

// __vrx__softmax_topk: the K largest softmax values and their positions.
struct VRXSoftmaxTopkParam : ParamBase {
  const TensorZent* x{nullptr};
  TensorZent* output{nullptr};
  TensorZent* indices{nullptr};
  int32_t axis{-1};
  int32_t K{1};
};

// __vrx__multi_encoder: a stack of encoder layers over [batch, len, hidden].
struct VRXMultiEncoderParam : ParamBase {
  const TensorZent* input{nullptr};
  std::vector<const TensorZent*> fc_weight;
  std::vector<const TensorZent*> fc_bias;
  std::vector<const TensorZent*> ln_scale;
  std::vector<const TensorZent*> ln_bias;
  const TensorZent* mask{nullptr};
  const TensorZent* SeqLod{nullptr};
  const TensorZent* PadSeqLen{nullptr};
  TensorZent* output{nullptr};
  std::vector<int32_t> slice_axes;
  std::vector<int32_t> slice_starts;
  std::vector<int32_t> slice_ends;
  std::vector<int32_t> slice_decrease_axis;
  std::vector<float> fc_input_max;
  std::vector<TensorZent*> fc_weight_max;
  std::vector<std::string> fc_quant_types;
  int32_t n_layers{0};
  int32_t head_num{0};
  int32_t size_per_head{0};
  int32_t hidden_dim{0};
  std::string act_type;
  std::string precision;
  bool enable_qkv_fusion{false};
  bool norm_before{false};
  bool adaptive_seqlen{false};
  bool per_channel{false};
};

// __vrx__embedding_with_eltwise_add: the sum of one lookup per table.
struct VRXEmbeddingWithEltwiseAddParam : ParamBase {
  std::vector<const TensorZent*> Ids;
  std::vector<const TensorZent*> Tables;
  const TensorZent* Mask{nullptr};
  TensorZent* SeqLod{nullptr};
  TensorZent* PadSeqLen{nullptr};
  TensorZent* Out{nullptr};
  int64_t padding_idx{-1};
};

// __vrx__fc: input flattened at in_num_col_dims times a 2-D weight.
struct VRXFcParam : ParamBase {
  TensorZent* input{nullptr};
  TensorZent* w{nullptr};
  TensorZent* bias{nullptr};
  TensorZent* input_max{nullptr};
  TensorZent* output{nullptr};
  TensorZent* output_max{nullptr};
  int32_t act_type;  // always written by the attach
  float act_param;   // always written by the attach
  std::vector<float> weight_scale;
  std::string precision;  // not read or written by the operator
  bool has_bias{false};
  int32_t in_num_col_dims{1};
  bool transpose_x{false};
  bool transpose_w{true};
  bool enable_int8{false};
  bool enable_int16{false};
  float input_scale{0.f};
  float output_scale{0.f};
  bool per_channel{false};
  float alpha{1.f};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
