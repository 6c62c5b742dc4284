// Parameter records of the accelerator's fused text-matching, recurrent and
// sequence operators ("__vrx__" types). The scalar maxima, activation names
// and modes are copied as the model stores them for an accelerator kernel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// __vrx__trusk_search_attention and __vrx__trusk_search_attention2.
struct VRXTruskSearchAttentionParam : ParamBase {
  TensorZent* X{nullptr};
  TensorZent* W{nullptr};
  TensorZent* b{nullptr};
  TensorZent* Out{nullptr};
  float W_max{0.f};
  int32_t pad_id{0};
  float alpha0{1.f};
  float alpha1{1.f};
  float mask{1.f};
};

// The inputs and weight maxima of the two embedding, GRNN and attention
// blocks, in their order.
struct VRXTruskBidEmbGrnnAttInputs {
  TensorZent* id0{nullptr};
  TensorZent* id1{nullptr};
  TensorZent* emb_tbl{nullptr};
  TensorZent* grnn_fw_wh{nullptr};
  TensorZent* grnn_fw_wi{nullptr};
  TensorZent* grnn_rv_wh{nullptr};
  TensorZent* grnn_rv_wi{nullptr};
  TensorZent* att_fc_w{nullptr};
  TensorZent* att_fc_b{nullptr};
  std::vector<float> grnn_fw_wh_maxs;
  std::vector<float> grnn_fw_wi_maxs;
  std::vector<float> grnn_rv_wh_maxs;
  std::vector<float> grnn_rv_wi_maxs;
  float att_fc_w_max{0.f};
};

// Their pooled and concatenated outputs.
struct VRXTruskBidEmbGrnnAttOutputs {
  TensorZent* grnn_fw_pool_out{nullptr};
  TensorZent* grnn_rv_pool_out{nullptr};
  TensorZent* att_pool_out{nullptr};
  TensorZent* concat_3in1_out{nullptr};
  TensorZent* emb_fw_out{nullptr};
};

// __vrx__trusk_bid_emb_grnn_att: embedding, forward and reverse GRNN and
// attention pooling.
struct VRXTruskBidEmbGrnnAttParam : ParamBase,
                                    VRXTruskBidEmbGrnnAttInputs,
                                    VRXTruskBidEmbGrnnAttOutputs {};

// The first embedding output of the second variant, between the two.
struct VRXTruskEmb0Output {
  TensorZent* emb0_out{nullptr};
};

// __vrx__trusk_bid_emb_grnn_att2: the same with the first embedding output.
struct VRXTruskBidEmbGrnnAttParam2 : ParamBase,
                                     VRXTruskBidEmbGrnnAttInputs,
                                     VRXTruskEmb0Output,
                                     VRXTruskBidEmbGrnnAttOutputs {};

// __vrx__trusk_bid_emb_att: embedding and attention pooling.
struct VRXTruskBidEmbAttParam : ParamBase {
  TensorZent* id0{nullptr};
  TensorZent* id1{nullptr};
  TensorZent* emb_tbl{nullptr};
  TensorZent* att_fc_w{nullptr};
  TensorZent* att_fc_b{nullptr};
  float att_fc_w_max{0.f};
  TensorZent* att_pool_out{nullptr};
  TensorZent* emb_fw_out{nullptr};
};

// __vrx__trusk_match_conv_topk: match matrix, convolution, top-k pooling.
struct VRXTruskMatchConvTopkParam : ParamBase {
  TensorZent* input_x{nullptr};
  TensorZent* input_y{nullptr};
  TensorZent* input_w{nullptr};
  TensorZent* conv_w{nullptr};
  float input_w_max{0.f};
  float conv_w_max{0.f};
  std::vector<int32_t> topks;
  int32_t output_channel{0};
  int32_t channel_num{0};
  int32_t dim_t{0};
  TensorZent* topk_out{nullptr};
};

// __vrx__trusk_merge_all: GRNN layers and three fully connected layers.
struct VRXTruskMergeAllParam : ParamBase {
  std::vector<TensorZent*> concat_7in1_x;
  std::vector<TensorZent*> concat_topk_x;
  TensorZent* grnn_fw_wh{nullptr};
  TensorZent* grnn_fw_wi{nullptr};
  TensorZent* grnn_rv_wh{nullptr};
  TensorZent* grnn_rv_wi{nullptr};
  TensorZent* fc0_w{nullptr};
  TensorZent* fc0_b{nullptr};
  TensorZent* fc1_w{nullptr};
  TensorZent* fc1_b{nullptr};
  TensorZent* fc2_w{nullptr};
  TensorZent* fc2_b{nullptr};
  std::vector<float> grnn_fw_wh_maxs;
  std::vector<float> grnn_fw_wi_maxs;
  std::vector<float> grnn_rv_wh_maxs;
  std::vector<float> grnn_rv_wi_maxs;
  float fc0_w_max{0.f};
  float fc1_w_max{0.f};
  float fc2_w_max{0.f};
  TensorZent* out{nullptr};
};

// __vrx__bigru: the forward (fw) and backward (bw) multiplications and GRU
// layers.
struct BiGRUParam : ParamBase {
  TensorZent* input{nullptr};
  TensorZent* fw_mul_w{nullptr};
  TensorZent* fw_mul_b{nullptr};
  TensorZent* fw_gru_w{nullptr};
  TensorZent* fw_gru_b{nullptr};
  TensorZent* bw_mul_w{nullptr};
  TensorZent* bw_mul_b{nullptr};
  TensorZent* bw_gru_w{nullptr};
  TensorZent* bw_gru_b{nullptr};
  TensorZent* fw_output{nullptr};
  TensorZent* bw_output{nullptr};
  int32_t fw_mul_x_num_col_dims{1};
  int32_t fw_mul_y_num_col_dims{1};
  int32_t bw_mul_x_num_col_dims{1};
  int32_t bw_mul_y_num_col_dims{1};
  std::string fw_gru_gate_activation{"sigmoid"};
  std::string fw_gru_activation{"tanh"};
  std::string bw_gru_gate_activation{"sigmoid"};
  std::string bw_gru_activation{"tanh"};
  bool fw_gru_origin_mode{false};
  bool bw_gru_origin_mode{false};
};

// __vrx__dynamic_lstm_fuse_op: an LSTM layer with two weight and bias sets.
struct VRXDynamicLstmFuseParam : ParamBase {
  TensorZent* input{nullptr};
  TensorZent* weight_0{nullptr};
  TensorZent* weight_1{nullptr};
  TensorZent* bias_0{nullptr};
  TensorZent* bias_1{nullptr};
  TensorZent* h0{nullptr};
  TensorZent* c0{nullptr};
  TensorZent* hidden{nullptr};
  bool has_h0{false};
  bool is_reverse{false};
};

// __vrx__generate_sequence.
struct VRXGenerateSequenceParam : ParamBase {
  const TensorZent* input{nullptr};
  TensorZent* output{nullptr};
  int32_t axis{-1};
  bool flatten{false};
  float value{0.f};
  int32_t dtype{-1};
};

// __vrx__logit.
struct VRXLogitParam : ParamBase {
  const TensorZent* input{nullptr};
  TensorZent* output{nullptr};
  float eps{1e-7f};
};

// __vrx__multi_softmax: input split along dimension 1 at the lod points.
struct VRXMultiSoftmaxParam : ParamBase {
  const TensorZent* input{nullptr};
  TensorZent* concat_output{nullptr};
  std::vector<TensorZent*> output;
  std::vector<int32_t> lod;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
