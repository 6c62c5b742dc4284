// Parameter records of the text-matching search operators (sequence match,
// depadding, gated recurrence, concatenation, variable convolution, masks,
// arithmetic, fully connected layers and top-k pooling). No kernel of this
// library reads them; they are what an accelerator kernel would receive.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "operators/params/param_base.h"

namespace morvik {
namespace zent {
namespace operators {

// match_matrix_tensor: x [rows, x width] and y [rows, y width] with one LoD
// level each, matched through w [x width, dim_t, y width].
struct MatchMatrixTensorParam : ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* y{nullptr};
  const TensorZent* w{nullptr};
  TensorZent* out{nullptr};
  TensorZent* tmp{nullptr};
  int32_t dim_t;  // always written by the attach
  bool fuse_relu{false};
};

// search_seq_depadding: the rows of pad without the padding that src's
// LoD implies.
struct SearchSeqDepaddingParam : ParamBase {
  const TensorZent* pad{nullptr};
  const TensorZent* src{nullptr};
  TensorZent* out{nullptr};
};

// search_grnn: a gated recurrence over x [rows, num_input] with wi
// [3, num_hidden, num_input] and wh [3, num_hidden, num_hidden].
struct SearchGrnnParam : ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* wi{nullptr};
  const TensorZent* wh{nullptr};
  int32_t num_input;   // always written by the attach
  int32_t num_hidden;  // always written by the attach
  TensorZent* out{nullptr};
  TensorZent* tmp_buffer{nullptr};
  TensorZent* idx_sorted_by_width{nullptr};
  TensorZent* layout_input{nullptr};
};

// sequence_concat: every "X" sequence batch, concatenated by sequence.
struct SequenceConcatParam : ParamBase {
  std::vector<TensorZent*> X;
  TensorZent* Out{nullptr};
};

// var_conv_2d: a convolution over variable-sized planes given by ROW and
// COLUMN.
struct VarConv2DParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* ROW{nullptr};
  const TensorZent* COLUMN{nullptr};
  const TensorZent* W{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* Col{nullptr};
  int32_t input_channel;   // always written by the attach
  int32_t output_channel;  // always written by the attach
  int32_t stride_h;        // always written by the attach
  int32_t stride_w;        // always written by the attach
  int32_t kernel_h;        // always written by the attach
  int32_t kernel_w;        // always written by the attach
  bool fuse_relu{false};
};

// attention_padding_mask, search_attention_padding_mask: masks the
// positions of X that Y's padding marks; pad_begin has one entry per
// sequence of Y.
struct AttentionPaddingMaskParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Y{nullptr};
  int32_t pad_id;  // always written by the attach
  float mask;      // always written by the attach
  TensorZent* Out{nullptr};
  TensorZent* pad_begin{nullptr};
};

// sequence_arithmetic, search_seq_arithmetic: X op Y over 2-D sequence
// batches.
struct SequenceArithmeticParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Y{nullptr};
  int32_t op_type{1};
  TensorZent* Out{nullptr};
};

// search_seq_fc: x [rows, in width] times w [out_size, in width], with an
// optional bias [out_size].
struct SearchSeqFcParam : ParamBase {
  const TensorZent* x{nullptr};
  const TensorZent* w{nullptr};
  const TensorZent* b{nullptr};
  TensorZent* out{nullptr};
  int32_t out_size;  // always written by the attach
};

// sequence_topk_avg_pooling: for each k of topks and each channel, the
// average of the k largest values.
struct SequenceTopkAvgPoolingParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* ROW{nullptr};
  const TensorZent* COLUMN{nullptr};
  TensorZent* Out{nullptr};
  TensorZent* pos{nullptr};
  int32_t channel_num{0};
  std::vector<int32_t> topks;
};

// search_fc: X [rows, in width] times W [out_size, in width] plus b.
struct SearchFcParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* W{nullptr};
  const TensorZent* b{nullptr};
  TensorZent* Out{nullptr};
  int32_t out_size{0};
  bool fuse_relu{false};
};

// topk_pooling: the top_k largest values of each feature map.
struct TopkPoolingParam : ParamBase {
  const TensorZent* X{nullptr};
  const TensorZent* Y{nullptr};
  TensorZent* Out{nullptr};
  int32_t top_k{1};
  int32_t feat_map_num{1};
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
