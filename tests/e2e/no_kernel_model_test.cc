// Models that use an operator type with no kernel in this library (a few
// sequence operators, the text-matching search operators and the
// accelerator's fused "__vrx__" operators) load and attach it, and then
// stop in the kernel choice's defined way: at the operator's turn in the run
// without a kernel-type attribute, at the predictor's creation with one.
// Every input names the printed "p" [1, 4], which would fail the shape
// checks that never run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/no_kernel_model.h"
#include "tests/support/op_harness.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::MakeOp;

// One operator per type, attaching cleanly: inputs "p", outputs fresh.
mw::OpDef WithInputs(const std::string& type, const std::vector<std::string>& inputs,
                     const std::vector<std::string>& outputs) {
  // Each slot takes exactly one variable. An output variable is named after its slot, so "Out"
  // writes "o_Out" and "Tmp" writes "o_Tmp": two slots of one operator never share a variable, and
  // none overwrites the input "p". An operator with several variables in one slot has to be built
  // with MakeOp directly.
  mw::OpDef op = MakeOp(type);
  for (const std::string& in : inputs) op.Input(in, {"p"});
  for (const std::string& out : outputs) op.Output(out, {"o_" + out});
  return op;
}

// Adds the attributes that the conv2d and squeeze-excitation entries have in common: lists of one
// element each, and neither bias nor branch. The operator is taken by value and the extended one
// returned, so a caller wraps WithInputs in this and goes on chaining the attributes of its own
// type.
mw::OpDef VrxLists(mw::OpDef op) {
  return op.SetInts("op_type", {1})
      .SetInts("place_x", {0})
      .SetInts("place_y", {0})
      .SetInts("place_z", {0})
      .SetInts("block_lod", {1})
      .SetBool("has_bias", false)
      .SetBool("has_branch", false);
}

// The order and the length of this table matter: its test expects fifteen entries and, on AArch64,
// picks some by position. An operator inserted in the middle shifts those picks, and any added or
// removed one needs the expected count changed. The attribute values only have to get the operator
// through attaching, since nothing is ever computed from them.
std::vector<mw::OpDef> SearchOps() {
  // sequence_concat is the one entry made without WithInputs, because its single slot "X" lists
  // two variables; naming "p" twice is enough to give it a list.
  return {
      WithInputs("match_matrix_tensor", {"X", "W", "Y"}, {"Out", "Tmp"}).SetInt("dim_t", 2),
      WithInputs("search_seq_depadding", {"Pad", "Src"}, {"Out"}),
      WithInputs("search_grnn", {"X", "Wi", "Wh"},
                 {"Out", "tmp_buffer", "idx_sorted_by_width", "layout_input"})
          .SetInt("num_input", 4)
          .SetInt("num_hidden", 4),
      WithInputs("search_seq_softmax", {"X"}, {"Out"}),
      MakeOp("sequence_concat").Input("X", {"p", "p"}).Output("Out", {"o_Out"}),
      WithInputs("var_conv_2d", {"X", "W"}, {"Out", "Col"})
          .SetInt("OutputChannel", 2)
          .SetInt("InputChannel", 1)
          .SetInt("KernelH", 3)
          .SetInt("KernelW", 3)
          .SetInt("StrideH", 1)
          .SetInt("StrideW", 1),
      WithInputs("attention_padding_mask", {"X", "Y"}, {"Out", "pad_begin"})
          .SetInt("pad_id", 0)
          .SetFloat("mask", -1e9f),
      WithInputs("search_attention_padding_mask", {"X", "Y"}, {"Out", "pad_begin"})
          .SetInt("pad_id", 0)
          .SetFloat("mask", -1e9f),
      WithInputs("sequence_arithmetic", {"X", "Y"}, {"Out"}).SetInt("op_type", 1),
      WithInputs("search_seq_arithmetic", {"X", "Y"}, {"Out"}).SetInt("op_type", 2),
      WithInputs("search_aligned_mat_mul", {"X", "Y"}, {"Out"})
          .SetBool("transpose_X", false)
          .SetBool("transpose_Y", false)
          .SetFloat("alpha", 1.f),
      WithInputs("search_seq_fc", {"X", "W"}, {"Out"})
          .SetInt("out_size", 3)
          .SetBool("has_bias", false),
      WithInputs("sequence_topk_avg_pooling", {"X", "ROW", "COLUMN"}, {"Out", "pos"})
          .SetInt("channel_num", 1)
          .SetInts("topks", {1}),
      WithInputs("search_fc", {"X", "W", "b"}, {"Out"}).SetInt("out_size", 3),
      WithInputs("topk_pooling", {"X", "Y"}, {"Out"}).SetInt("top_k", 2).SetInt("feat_map_num", 1),
  };
}

// As with the search operators, the test relies on both the count, nineteen here, and the
// positions of the entries. Operators that come in two near-identical forms share their slot names
// or attributes through the locals below, so a change to one of these reaches both forms.
std::vector<mw::OpDef> VrxOps() {
  const std::vector<std::string> bid_inputs = {"id0",        "id1",        "emb_tbl",
                                               "grnn_fw_wh", "grnn_fw_wi", "grnn_rv_wh",
                                               "grnn_rv_wi", "att_fc_w",   "att_fc_b"};
  const std::vector<std::string> bid_outputs = {"grnn_fw_pool_out", "grnn_rv_pool_out",
                                                "att_pool_out", "concat_3in1_out", "emb_fw_out"};
  // The second form has the same five outputs plus one more. It extends a copy, so the first form
  // still gets exactly five.
  std::vector<std::string> bid2_outputs = bid_outputs;
  bid2_outputs.push_back("emb0_out");
  // Sets the five maximum attributes of both GRU attention forms: four are lists of one float,
  // while the one for att_fc_w is a single float. The setter has to agree with the kind of
  // attribute, so the two are not interchangeable.
  auto bid = [](mw::OpDef op) {
    return op.SetFloats("grnn_fw_wh_maxs", {1.f})
        .SetFloats("grnn_fw_wi_maxs", {1.f})
        .SetFloats("grnn_rv_wh_maxs", {1.f})
        .SetFloats("grnn_rv_wi_maxs", {1.f})
        .SetFloat("att_fc_w_max", 1.f);
  };
  // Shared by the two search attention entries, which differ only in their type name; both have
  // the inputs "X", "W" and "b".
  auto attention = [](mw::OpDef op) {
    return op.SetFloat("W_max", 1.f)
        .SetInt("pad_id", 0)
        .SetFloat("alpha0", 1.f)
        .SetFloat("alpha1", 1.f)
        .SetFloat("mask", 1.f);
  };
  // The wrappers are applied to the finished WithInputs result, and attributes special to one type
  // are chained after them. The last entry uses MakeOp because its one "Output" slot names two
  // variables; its lod {0, 1, 4} bounds two ranges, 0 to 1 and 1 to 4, one for each of them.
  return {
      VrxLists(WithInputs("__vrx__conv2d", {"Input", "Filter"}, {"Output", "OutputMax"}))
          .SetInts("filter_dims", {2, 4, 1, 1})
          .SetInts("strides", {1, 1})
          .SetInts("paddings", {0, 0})
          .SetInts("dilations", {1, 1})
          .SetInts("groups", {1})
          .SetInts("act_type", {0})
          .SetFloats("act_param", {0.f}),
      VrxLists(WithInputs("__vrx__squeeze_excitation_block", {"Input", "Filter"}, {"Output"}))
          .SetInts("filter_dims", {2, 4})
          .SetInts("act_type", {1, 1, 5})
          .SetFloats("act_param", {0.f, 0.f, 0.f}),
      WithInputs("__vrx__resnet50", {"Input", "Filter", "Bias", "MaxFilter"}, {"Output"}),
      WithInputs("__vrx__softmax_topk", {"X"}, {"Out", "Indices"}).SetInt("k", 2),
      WithInputs("__vrx__multi_encoder", {"Input", "FCWeight", "FCBias", "LNScale", "LNBias"},
                 {"Output"})
          .SetInt("n_layers", 1)
          .SetInt("hidden_dim", 4)
          .SetInt("head_num", 1)
          .SetInt("size_per_head", 4)
          .SetString("act_type", "gelu")
          .SetString("precision", "float")
          .SetBool("enable_qkv_fusion", false)
          .SetBool("norm_before", false)
          .SetBool("adaptive_seqlen", false)
          .SetBool("per_channel", false)
          .SetStrings("FCWeightMax", {})
          .SetStrings("FCQuantTypes", {}),
      WithInputs("__vrx__embedding_with_eltwise_add", {"Ids", "Tables"}, {"Output"})
          .SetInt64("padding_idx", -1),
      WithInputs("__vrx__fc", {"Input", "Filter"}, {"Output", "OutputMax"})
          .SetInt("act_type", 0)
          .SetFloat("act_param", 0.f)
          .SetBool("has_bias", false)
          .SetInt("in_num_col_dims", 1)
          .SetBool("transpose_x", false)
          .SetBool("transpose_w", true),
      attention(WithInputs("__vrx__trusk_search_attention", {"X", "W", "b"}, {"Out"})),
      attention(WithInputs("__vrx__trusk_search_attention2", {"X", "W", "b"}, {"Out"})),
      bid(WithInputs("__vrx__trusk_bid_emb_grnn_att", bid_inputs, bid_outputs)),
      bid(WithInputs("__vrx__trusk_bid_emb_grnn_att2", bid_inputs, bid2_outputs)),
      WithInputs("__vrx__trusk_bid_emb_att", {"id0", "id1", "emb_tbl", "att_fc_w", "att_fc_b"},
                 {"att_pool_out", "emb_fw_out"})
          .SetFloat("att_fc_w_max", 1.f),
      WithInputs("__vrx__trusk_match_conv_topk", {"input_x", "input_y", "input_w", "conv_w"},
                 {"topk_out"})
          .SetFloat("input_w_max", 1.f)
          .SetFloat("conv_w_max", 1.f)
          .SetInts("topks", {1, 2})
          .SetInt("output_channel", 2)
          .SetInt("channel_num", 2)
          .SetInt("dim_t", 2),
      WithInputs("__vrx__trusk_merge_all",
                 {"concat_7in1_x", "concat_topk_x", "grnn_fw_wh", "grnn_fw_wi", "grnn_rv_wh",
                  "grnn_rv_wi", "fc0_w", "fc0_b", "fc1_w", "fc1_b", "fc2_w", "fc2_b"},
                 {"out"})
          .SetFloats("grnn_fw_wh_maxs", {1.f})
          .SetFloats("grnn_fw_wi_maxs", {1.f})
          .SetFloats("grnn_rv_wh_maxs", {1.f})
          .SetFloats("grnn_rv_wi_maxs", {1.f})
          .SetFloat("fc0_w_max", 1.f)
          .SetFloat("fc1_w_max", 1.f)
          .SetFloat("fc2_w_max", 1.f),
      WithInputs("__vrx__bigru",
                 {"Input", "ForwardMulWeight", "BackwardMulWeight", "ForwardGRUWeight",
                  "BackwardGRUWeight"},
                 {"ForwardOutput", "BackwardOutput"})
          .SetBool("has_mul_b", false)
          .SetBool("has_gru_b", false)
          .SetInt("fw_mul_x_num_col_dims", 1)
          .SetInt("fw_mul_y_num_col_dims", 1)
          .SetInt("bw_mul_x_num_col_dims", 1)
          .SetInt("bw_mul_y_num_col_dims", 1)
          .SetString("fw_gru_gate_activation", "sigmoid")
          .SetString("bw_gru_gate_activation", "sigmoid")
          .SetString("fw_gru_activation", "tanh")
          .SetString("bw_gru_activation", "tanh"),
      WithInputs("__vrx__dynamic_lstm_fuse_op", {"Input", "Weight_0", "Weight_1", "Bias_0", "Bias_1"},
                 {"Hidden"})
          .SetBool("has_h0", false)
          .SetBool("is_reverse", false),
      WithInputs("__vrx__generate_sequence", {"X"}, {"Out"})
          .SetInt("axis", 7)
          .SetBool("flatten", false)
          .SetFloat("value", 1.f)
          .SetInt("dtype", 5),
      WithInputs("__vrx__logit", {"X"}, {"Out"}).SetFloat("eps", 1e-6f),
      MakeOp("__vrx__multi_softmax")
          .Input("Input", {"p"})
          .Output("Output", {"o_a", "o_b"})
          .SetInts("lod", {0, 1, 4}),
  };
}

// Sequence operators this library has no kernel for.
std::vector<mw::OpDef> SequenceOps() {
  // The output slot of sequence_reverse is called "Y", so its variable becomes "o_Y". The pooltype
  // list has one entry to go with the one variable in "X".
  return {
      WithInputs("sequence_reshape", {"X"}, {"Out"}).SetInt("new_dim", 4),
      WithInputs("sequence_reverse", {"X"}, {"Y"}),
      WithInputs("sequence_pool_concat", {"X"}, {"Out"}).SetStrings("pooltype", {"SUM"}),
      WithInputs("sequence_reverse_embedding", {"W", "Ids"}, {"Out"})
          .SetInt64("padding_idx", -1),
  };
}

// The targets are passed explicitly here, host and ARM, whereas the two tests below leave that
// argument out.
TEST(NoKernelModel, SequenceOperatorsAreAttachedAndRefused) {
  test::ScopedDevice dev;
  // The returned vector is a temporary, but the range-based loop keeps it alive until the last
  // pass, so the reference stays valid.
  for (const mw::OpDef& op : SequenceOps()) {
    test::ExpectNoKernelOutcomes(op, {TargetType::kHost, TargetType::kARM});
  }
}

// The table is built once and kept in a local, because the count check and the picks by position
// both need it.
TEST(NoKernelModel, SearchOperatorsAreAttachedAndRefused) {
  test::ScopedDevice dev;
  const std::vector<mw::OpDef> ops = SearchOps();
  // An assertion that ends the test, not one that lets it go on: the AArch64 branch reads up to
  // index 14, which would lie past the end of a shorter table.
  ASSERT_EQ(ops.size(), 15u);
#if defined(__aarch64__)
  // Under emulation a few types stand for the table.
  for (size_t i : {0u, 6u, 14u}) test::ExpectNoKernelOutcomes(ops[i]);
#else
  // Outside AArch64 the whole table is run, so a newly added operator is covered here even when no
  // position picked above refers to it.
  for (const mw::OpDef& op : ops) test::ExpectNoKernelOutcomes(op);
#endif
}

// The device scope is set up before the table is built and lasts for all the checks, as in the
// other two tests.
TEST(NoKernelModel, FusedAcceleratorOperatorsAreAttachedAndRefused) {
  test::ScopedDevice dev;
  const std::vector<mw::OpDef> ops = VrxOps();
  // Guards the largest position used below, 18, which is the last of the nineteen entries.
  ASSERT_EQ(ops.size(), 19u);
#if defined(__aarch64__)
  // These positions are conv2d, fc, the first GRU attention form and multi_softmax. Between them
  // they cover each way an entry is built: through VrxLists, from WithInputs alone, through the
  // shared maximum attributes, and from MakeOp with two variables in one slot. Keep that spread
  // when the table is reordered.
  for (size_t i : {0u, 6u, 9u, 18u}) test::ExpectNoKernelOutcomes(ops[i]);
#else
  // The remaining types, such as the encoder and the bidirectional GRU, are checked only in this
  // branch.
  for (const mw::OpDef& op : ops) test::ExpectNoKernelOutcomes(op);
#endif
}

}  // namespace
}  // namespace zent
}  // namespace morvik
