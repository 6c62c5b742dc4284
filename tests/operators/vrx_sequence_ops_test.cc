// The accelerator's fused text-matching, recurrent and sequence operators,
// from tables of cases with exact texts; and the class and debug name every
// type without a kernel is created with.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <set>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/op_registry.h"
#include "operators/params/vrx_sequence.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::BiGRUParam;
using operators::VRXDynamicLstmFuseParam;
using operators::VRXTruskBidEmbGrnnAttParam2;
using operators::VRXTruskMergeAllParam;
using operators::VRXTruskSearchAttentionParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Each slot gets one variable of the same name, so a tensor spec called "id0" feeds slot "id0"
// without a separate mapping. The op comes back by value, and callers chain attribute setters and
// further Input or Output calls onto it. Slots with several variables, or with a name unlike the
// slot's, have to be added that way.
mw::OpDef Named(const std::string& type, const std::vector<std::string>& inputs,
                const std::vector<std::string>& outputs) {
  mw::OpDef op = MakeOp(type);
  for (const std::string& n : inputs) op.Input(n, {n});
  for (const std::string& n : outputs) op.Output(n, {n});
  return op;
}

// Specs with a name but no dims: the variable exists for binding while its shape says nothing.
// Tests use them for outputs still to be shaped and for inputs whose extents don't affect the
// expected result.
std::vector<TensorSpec> Empty(const std::vector<std::string>& names) {
  std::vector<TensorSpec> t;
  for (const std::string& n : names) t.push_back({n, {}});
  return t;
}

// The order matters. BidTensors appends these nine names last and then replaces three of them by
// their distance from the end, so adding, removing or moving a name here shifts which entry is
// overwritten.
const std::vector<std::string> kBidInputs = {"id0",        "id1",        "emb_tbl",
                                             "grnn_fw_wh", "grnn_fw_wi", "grnn_rv_wh",
                                             "grnn_rv_wi", "att_fc_w",   "att_fc_b"};
const std::vector<std::string> kBidOutputs = {"grnn_fw_pool_out", "grnn_rv_pool_out",
                                              "att_pool_out", "concat_3in1_out", "emb_fw_out"};

// The second form differs from the first in its type string and in one extra output, emb0_out. The
// scale attributes all hold different numbers, and grnn_rv_wi_maxs holds two, so a binding that
// swaps two of them or keeps only the first element shows up in the record test.
mw::OpDef BidEmbGrnnAtt(bool second) {
  std::vector<std::string> outputs = kBidOutputs;
  if (second) outputs.push_back("emb0_out");
  return Named(second ? "__vrx__trusk_bid_emb_grnn_att2" : "__vrx__trusk_bid_emb_grnn_att",
               kBidInputs, outputs)
      .SetFloats("grnn_fw_wh_maxs", {1.f})
      .SetFloats("grnn_fw_wi_maxs", {2.f})
      .SetFloats("grnn_rv_wh_maxs", {3.f})
      .SetFloats("grnn_rv_wi_maxs", {4.f, 5.f})
      .SetFloat("att_fc_w_max", 6.f);
}

// Builds one list that serves both forms of the op as well as the smaller emb_att op, which simply
// leaves the extra tensors unused. Only the LoD of id0 varies between callers, since that is what
// splits the 17 ids into sequences.
std::vector<TensorSpec> BidTensors(LoD id0_lod) {
  std::vector<TensorSpec> t = Empty(kBidOutputs);
  t.push_back({"emb0_out", {}});
  for (const std::string& n : kBidInputs) t.push_back({n, {}});
  // The list holds 5 outputs, emb0_out and 9 inputs, 15 entries in all. Counting from the end, 15
  // - 9 = 6 is id0, 15 - 7 = 8 is emb_tbl and 15 - 4 = 11 is grnn_rv_wh. These replacements need
  // the inputs to be the last thing pushed.
  t[t.size() - 9] = {"id0", {17, 1}, id0_lod};
  t[t.size() - 7] = {"emb_tbl", {1000, 128}};
  t[t.size() - 4] = {"grnn_rv_wh", {3, 128, 128}};
  return t;
}

// The two list inputs are parameters so that a test can pass an empty list or a name that no
// tensor carries. They are added after Named because their slots hold several variables whose
// names differ from the slot name.
mw::OpDef MergeAll(std::vector<std::string> concat_7in1 = {"c7a", "c7b"},
                   std::vector<std::string> concat_topk = {"ck"}) {
  std::vector<std::string> singles = {"grnn_fw_wh", "grnn_fw_wi", "grnn_rv_wh", "grnn_rv_wi",
                                      "fc0_w",      "fc0_b",      "fc1_w",      "fc1_b",
                                      "fc2_w",      "fc2_b"};
  return Named("__vrx__trusk_merge_all", singles, {"out"})
      .Input("concat_7in1_x", concat_7in1)
      .Input("concat_topk_x", concat_topk)
      .SetFloats("grnn_fw_wh_maxs", {1.f})
      .SetFloats("grnn_fw_wi_maxs", {2.f})
      .SetFloats("grnn_rv_wh_maxs", {3.f})
      .SetFloats("grnn_rv_wi_maxs", {4.f})
      .SetFloat("fc0_w_max", 5.f)
      .SetFloat("fc1_w_max", 6.f)
      .SetFloat("fc2_w_max", 7.f);
}

// Only fc2_w and c7a get dims, and these give the expected output: 6 rows from c7a and 2 columns
// from the first extent of fc2_w, hence {6, 2}. c7b stays without dims, which shows that the later
// entries of the list don't decide the shape.
std::vector<TensorSpec> MergeTensors() {
  std::vector<TensorSpec> t = Empty({"grnn_fw_wh", "grnn_fw_wi", "grnn_rv_wh", "grnn_rv_wi",
                                     "fc0_w", "fc0_b", "fc1_w", "fc1_b", "fc2_b", "out", "c7b",
                                     "ck"});
  t.push_back({"fc2_w", {2, 64}});
  t.push_back({"c7a", {6, 512}});
  return t;
}

// The output name is a parameter so that passing "x" makes the op write over its own input. The
// five attributes have distinct values that a float or int holds exactly, which lets the record
// test compare them with plain equality.
mw::OpDef SearchAttention(const std::string& type, const std::string& out) {
  return MakeOp(type)
      .Input("X", {"x"})
      .Input("W", {"w"})
      .Input("b", {"b"})
      .Output("Out", {out})
      .SetFloat("W_max", 2.f)
      .SetInt("pad_id", 3)
      .SetFloat("alpha0", 0.5f)
      .SetFloat("alpha1", 0.25f)
      .SetFloat("mask", -1.f);
}

// googletest runs suites whose names end in DeathTest before the others, so this suffix should
// stay on suites that expect a fatal exit. Each case lists its name, op, tensors and expected
// outputs, then a list of check texts, then one fatal text. Empty braces hold the place of an
// unused field, so dropping a pair moves the texts into another field.
TEST(VRXTruskOpsDeathTest, ShapesOfTheBlocks) {
  // Four offsets bound three sequences of 5, 7 and 5 rows, 17 in total, which matches the 17 rows
  // of id0. Pooled outputs therefore have 3 rows, while outputs per id keep 17 rows and carry the
  // same offsets.
  const LoD lod = {{0, 5, 12, 17}};
  const mw::OpDef emb_att = Named("__vrx__trusk_bid_emb_att",
                                  {"id0", "id1", "emb_tbl", "att_fc_w", "att_fc_b"},
                                  {"att_pool_out", "emb_fw_out"})
                                .SetFloat("att_fc_w_max", 1.f);
  // The expected width of 15 is the three topks entries times channel_num 5. The row count of 4
  // and the offsets {0, 1, 4} follow input_x, whose last offset equals its number of rows.
  const mw::OpDef match = Named("__vrx__trusk_match_conv_topk",
                                {"input_x", "input_y", "input_w", "conv_w"}, {"topk_out"})
                              .SetFloat("input_w_max", 1.f)
                              .SetFloat("conv_w_max", 1.f)
                              .SetInts("topks", {1, 2, 3})
                              .SetInt("output_channel", 4)
                              .SetInt("channel_num", 5)
                              .SetInt("dim_t", 2);
  std::vector<TensorSpec> match_tensors = Empty({"input_y", "input_w", "conv_w", "topk_out"});
  match_tensors.push_back({"input_x", {4, 32}, {{0, 1, 4}}});
  // With a width of 128, the attention pool over both directions is 2 * 128 = 256 wide and the
  // joined output 3 * 128 = 384. The op without the recurrent part pools the embedding alone and
  // so stays at 128.
  std::vector<OpCase> cases = {
      {"bid emb grnn att", BidEmbGrnnAtt(false), BidTensors(lod),
       {{"grnn_fw_pool_out", {3, 128}}, {"grnn_rv_pool_out", {3, 128}}, {"att_pool_out", {3, 256}},
        {"concat_3in1_out", {17, 384}, lod}, {"emb_fw_out", {17, 128}, lod}}},
      {"bid emb grnn att 2", BidEmbGrnnAtt(true), BidTensors(lod),
       {{"emb0_out", {17, 128}, lod}, {"att_pool_out", {3, 256}}, {"emb_fw_out", {17, 128}, lod}}},
      {"bid emb grnn att, id0 without LoD", BidEmbGrnnAtt(false), BidTensors({}), {}, {},
       "id0 holds no LoD offsets"},
      {"bid emb grnn att, grnn_rv_wh of rank 2", BidEmbGrnnAtt(false),
       [&] {
         std::vector<TensorSpec> t = BidTensors(lod);
         // Cutting grnn_rv_wh down to two dims leaves no third extent to read, which the case
         // expects to end in the DDim range failure. The index is the same distance from the end
         // that BidTensors uses.
         t[t.size() - 4].dims = {3, 128};
         return t;
       }(),
       {}, {}, "DDim index out of range"},
      {"bid emb att", emb_att, BidTensors(lod),
       {{"att_pool_out", {3, 128}}, {"emb_fw_out", {17, 128}, lod}}},
      {"match conv topk", match, match_tensors, {{"topk_out", {4, 15}, {{0, 1, 4}}}}},
      {"merge all", MergeAll(), MergeTensors(), {{"out", {6, 2}}}},
      {"merge all, no first list", MergeAll({}), MergeTensors(), {}, {},
       "concat_7in1_x lists no tensor"},
      {"merge all, a list entry no scope holds", MergeAll({"c7a"}, {"gone"}),
       MergeTensors(), {}, {}, "Check failed: var: No var found for gone"},
      {"bid emb att, no att_fc_b variable", emb_att,
       Empty({"id0", "id1", "emb_tbl", "att_fc_w", "att_pool_out", "emb_fw_out"}), {}, {},
       "Check failed: var: No var found for att_fc_b"},
  };
  // Naming std::string as the loop type turns the literals into strings, which the concatenation
  // with " in place" below depends on; with auto they would be plain char pointers.
  for (const std::string type : {"__vrx__trusk_search_attention", "__vrx__trusk_search_attention2"}) {
    cases.push_back({type, SearchAttention(type, "out"),
                     {{"x", {4, 6}, {{0, 4}}}, {"w", {}}, {"b", {}}, {"out", {}}},
                     {{"out", {4, 6}, {{0, 4}}}}});
    // The in-place form lists no "out" tensor at all. Input and output are the same variable, so
    // its dims and offsets have to come through the shape step unchanged.
    cases.push_back({type + " in place", SearchAttention(type, "x"),
                     {{"x", {4, 6}, {{0, 4}}}, {"w", {}}, {"b", {}}}, {{"x", {4, 6}, {{0, 4}}}}});
  }
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Every record test follows the same order: create the harness, add the tensors, Attach, then read
// the kernel's parameter. ASSERT_TRUE stops the test when Attach fails, so no record is read that
// was never bound. Pointers are compared with the harness's own tensors, which proves the identity
// of the variable and not merely equal contents.
TEST(VRXTruskOps, BindTheirRecords) {
  for (const std::string type : {"__vrx__trusk_search_attention", "__vrx__trusk_search_attention2"}) {
    OpHarness h(SearchAttention(type, "out"));
    // Tensors without dims are enough here, as Attach is expected to succeed on names alone;
    // extents matter to the shape cases above.
    for (const TensorSpec& t : Empty({"x", "w", "b", "out"})) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<VRXTruskSearchAttentionParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.W, h.tensor("w"));
    EXPECT_EQ(p.b, h.tensor("b"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_EQ(p.W_max, 2.f);
    EXPECT_EQ(p.pad_id, 3);
    EXPECT_EQ(p.alpha0, 0.5f);
    EXPECT_EQ(p.alpha1, 0.25f);
    EXPECT_EQ(p.mask, -1.f);
  }
  {
    OpHarness h(BidEmbGrnnAtt(true));
    for (const TensorSpec& t : BidTensors({{0, 1}})) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<VRXTruskBidEmbGrnnAttParam2>();
    EXPECT_EQ(p.id0, h.tensor("id0"));
    EXPECT_EQ(p.att_fc_b, h.tensor("att_fc_b"));
    EXPECT_EQ(p.grnn_fw_wh_maxs, std::vector<float>({1.f}));
    EXPECT_EQ(p.grnn_fw_wi_maxs, std::vector<float>({2.f}));
    EXPECT_EQ(p.grnn_rv_wh_maxs, std::vector<float>({3.f}));
    EXPECT_EQ(p.grnn_rv_wi_maxs, std::vector<float>({4.f, 5.f}));
    EXPECT_EQ(p.att_fc_w_max, 6.f);
    EXPECT_EQ(p.emb0_out, h.tensor("emb0_out"));
    EXPECT_EQ(p.emb_fw_out, h.tensor("emb_fw_out"));
  }
  OpHarness h(MergeAll());
  for (const TensorSpec& t : MergeTensors()) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const auto& p = h.KernelParam<VRXTruskMergeAllParam>();
  // Comparing whole vectors checks the number of entries and their order as well as the pointers,
  // so a list bound in reverse or cut short would fail.
  EXPECT_EQ(p.concat_7in1_x, std::vector<TensorZent*>({h.tensor("c7a"), h.tensor("c7b")}));
  EXPECT_EQ(p.concat_topk_x, std::vector<TensorZent*>({h.tensor("ck")}));
  EXPECT_EQ(p.fc2_w, h.tensor("fc2_w"));
  EXPECT_EQ(p.fc0_w_max, 5.f);
  EXPECT_EQ(p.fc1_w_max, 6.f);
  EXPECT_EQ(p.fc2_w_max, 7.f);
  EXPECT_EQ(p.out, h.tensor("out"));
}

// One flag switches both bias attributes, while the bias slots themselves are listed in either
// case. Only the forward x column count can be changed by a caller. The four activation names all
// differ, so a forward value bound to a backward field is noticed. The origin-mode attributes are
// left unset here to exercise their defaults.
mw::OpDef BiGru(bool biases, int fw_x_cols = 1) {
  return Named("__vrx__bigru",
               {"Input", "ForwardMulWeight", "BackwardMulWeight", "ForwardGRUWeight",
                "BackwardGRUWeight", "ForwardMulBias", "BackwardMulBias", "ForwardGRUBias",
                "BackwardGRUBias"},
               {"ForwardOutput", "BackwardOutput"})
      .SetBool("has_mul_b", biases)
      .SetBool("has_gru_b", biases)
      .SetInt("fw_mul_x_num_col_dims", fw_x_cols)
      .SetInt("fw_mul_y_num_col_dims", 1)
      .SetInt("bw_mul_x_num_col_dims", 1)
      .SetInt("bw_mul_y_num_col_dims", 1)
      .SetString("fw_gru_gate_activation", "sigmoid")
      .SetString("bw_gru_gate_activation", "relu")
      .SetString("fw_gru_activation", "tanh")
      .SetString("bw_gru_activation", "identity");
}

// The default dims agree with each other: a frame size of 64 gives weights 3 * 64 = 192 wide, and
// the input's 128 columns match the rows of the mul weights. A case names just the tensors it
// changes. Names must match exactly, because an unknown one is added as an extra tensor and leaves
// the intended one at its default.
std::vector<TensorSpec> GruTensors(std::map<std::string, std::vector<int64_t>> changed = {}) {
  std::map<std::string, std::vector<int64_t>> dims = {
      {"Input", {20, 128}},          {"ForwardMulWeight", {128, 192}},
      {"BackwardMulWeight", {128, 192}}, {"ForwardGRUWeight", {64, 192}},
      {"BackwardGRUWeight", {64, 192}},  {"ForwardMulBias", {192}},
      {"BackwardMulBias", {192}},        {"ForwardGRUBias", {1, 192}},
      {"BackwardGRUBias", {1, 192}},     {"ForwardOutput", {}},
      {"BackwardOutput", {}}};
  for (const auto& [name, d] : changed) dims[name] = d;
  std::vector<TensorSpec> t;
  for (const auto& [name, d] : dims) t.push_back({name, d, name == "Input" ? LoD{{0, 20}} : LoD{}});
  return t;
}

TEST(VRXBiGRUOpDeathTest, ShapesAndChecks) {
  const LoD lod = {{0, 20}};
  // Each failing case breaks one relation and keeps the others valid, so the expected text can
  // come from one check only. In "without biases" the forward GRU bias has two rows, which would
  // fail with biases on; it passes because the flag is off. In "frame sizes differ" both backward
  // weights shrink to 96 = 3 * 32, so the backward side agrees with itself and only the comparison
  // 64 against 32 fails.
  const std::vector<OpCase> cases = {
      {"with biases", BiGru(true), GruTensors(),
       {{"ForwardOutput", {20, 64}, lod}, {"BackwardOutput", {20, 64}, lod}}},
      {"without biases", BiGru(false), GruTensors({{"ForwardGRUBias", {2, 192}}}),
       {{"ForwardOutput", {20, 64}, lod}}},
      {"x columns 2", BiGru(true, 2), GruTensors(), {},
       {"param_.input->dims().size() > static_cast<size_t>(param_.fw_mul_x_num_col_dims) check "
        "failed!",
        "2 <= 2"}},
      {"x columns -1", BiGru(true, -1), GruTensors(), {},
       {"param_.input->dims().size() > static_cast<size_t>(param_.fw_mul_x_num_col_dims) check "
        "failed!",
        "2 <= 18446744073709551615"}},
      {"frame sizes differ", BiGru(false),
       GruTensors({{"BackwardGRUWeight", {32, 96}}, {"BackwardMulWeight", {128, 96}}}), {},
       {"fw_gru_frame_size == bw_gru_frame_size check failed!", "64 != 32"}},
      {"GRU bias of two rows", BiGru(true), GruTensors({{"ForwardGRUBias", {2, 192}}}), {},
       {"bias_height == 1 check failed!", "2 != 1"}},
      {"mul weight width", BiGru(true), GruTensors({{"ForwardMulWeight", {128, 191}}}), {},
       {"param_.fw_mul_w->dims()[1] == fw_gru_frame_size * 3 check failed!", "191 != 192"}},
      {"a frame size past 32 bits", BiGru(false),
       GruTensors({{"ForwardGRUWeight", {4294967360, 192}}}), {},
       {"param_.fw_gru_w->dims()[0] == fw_gru_frame_size check failed!", "4294967360 != 64"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// All eleven tensors are added in both rounds, biases included. A null bias pointer in the record
// is therefore due to the flag and not to an absent variable.
TEST(VRXBiGRUOp, BindsTheRecordAndOnlyTheBiasesAsked) {
  for (bool biases : {false, true}) {
    mw::OpDef op = BiGru(biases);
    // The round without biases also turns on the forward origin mode, so the two rounds cover the
    // default false and a set true with one expectation, !biases. The backward mode is never set
    // and has to stay false, which shows that the two attributes are read separately.
    if (!biases) op.SetBool("fw_gru_origin_mode", true);
    OpHarness h(op);
    for (const TensorSpec& t : GruTensors()) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const BiGRUParam& p = h.KernelParam<BiGRUParam>();
    EXPECT_EQ(p.input, h.tensor("Input"));
    EXPECT_EQ(p.fw_mul_w, h.tensor("ForwardMulWeight"));
    EXPECT_EQ(p.fw_mul_b, biases ? h.tensor("ForwardMulBias") : nullptr);
    EXPECT_EQ(p.fw_gru_w, h.tensor("ForwardGRUWeight"));
    EXPECT_EQ(p.fw_gru_b, biases ? h.tensor("ForwardGRUBias") : nullptr);
    EXPECT_EQ(p.bw_mul_w, h.tensor("BackwardMulWeight"));
    EXPECT_EQ(p.bw_mul_b, biases ? h.tensor("BackwardMulBias") : nullptr);
    EXPECT_EQ(p.bw_gru_w, h.tensor("BackwardGRUWeight"));
    EXPECT_EQ(p.bw_gru_b, biases ? h.tensor("BackwardGRUBias") : nullptr);
    EXPECT_EQ(p.fw_output, h.tensor("ForwardOutput"));
    EXPECT_EQ(p.bw_output, h.tensor("BackwardOutput"));
    EXPECT_EQ(p.fw_mul_x_num_col_dims, 1);
    EXPECT_EQ(p.bw_mul_y_num_col_dims, 1);
    EXPECT_EQ(p.fw_gru_gate_activation, "sigmoid");
    EXPECT_EQ(p.bw_gru_gate_activation, "relu");
    EXPECT_EQ(p.fw_gru_activation, "tanh");
    EXPECT_EQ(p.bw_gru_activation, "identity");
    EXPECT_EQ(p.fw_gru_origin_mode, !biases);
    EXPECT_FALSE(p.bw_gru_origin_mode);
  }
}

// H0 and C0 are listed as inputs whatever has_h0 says, so the tests can tell whether the flag or
// the mere listing decides the binding. is_reverse is set to true so that a record left at false
// would be caught.
mw::OpDef Lstm(bool has_h0) {
  return Named("__vrx__dynamic_lstm_fuse_op",
               {"Input", "Weight_0", "Weight_1", "Bias_0", "Bias_1", "H0", "C0"}, {"Hidden"})
      .SetBool("has_h0", has_h0)
      .SetBool("is_reverse", true);
}

// The defaults describe a frame size of 64: the second extents of both weights and the bias widths
// are 4 * 64 = 256. Bias_0 has rank 1 and Bias_1 rank 2 on purpose of coverage, and the cases also
// give Bias_0 as {1, n}.
std::vector<TensorSpec> LstmTensors(std::map<std::string, std::vector<int64_t>> changed = {}) {
  std::map<std::string, std::vector<int64_t>> dims = {
      {"Input", {6, 128}}, {"Weight_0", {128, 256}}, {"Weight_1", {64, 256}}, {"Bias_0", {256}},
      {"Bias_1", {1, 256}}, {"H0", {4, 64}},        {"C0", {4, 64}},         {"Hidden", {}}};
  for (const auto& [name, d] : changed) dims[name] = d;
  std::vector<TensorSpec> t;
  for (const auto& [name, d] : dims) t.push_back({name, d, name == "Input" ? LoD{{0, 6}} : LoD{}});
  return t;
}

TEST(VRXDynamicLstmOpDeathTest, ShapesAndChecks) {
  const LoD lod = {{0, 6}};
  // The frame size is the width of Weight_0 divided by 4 in whole numbers, so 258 / 4 still gives
  // 64 and the output stays {6, 64}. The other extents are then compared with that result:
  // Weight_1 needs 64 rows and Bias_1 needs 4 * 64 = 256 columns, which 65 and 255 miss by one.
  // The case lacking C0 keeps H0 present so that the lookup gets as far as C0.
  const std::vector<OpCase> cases = {
      {"frame size 64", Lstm(true), LstmTensors(), {{"Hidden", {6, 64}, lod}}},
      {"gate width 258 truncates", Lstm(false), LstmTensors({{"Weight_0", {128, 258}}, {"Bias_0", {1, 258}}}),
       {{"Hidden", {6, 64}, lod}}},
      {"bias_0 of two rows", Lstm(false), LstmTensors({{"Weight_0", {128, 258}}, {"Bias_0", {2, 258}}}),
       {}, {"bias_dims[0] == 1 check failed!", "2 != 1"}},
      {"H0 and C0 differ", Lstm(true), LstmTensors({{"C0", {4, 32}}}), {}, {},
       "Check failed: (h_dims == c_dims): {4,64}!=={4,32} H0 and C0 dims must be same"},
      {"weight_1 rows", Lstm(false), LstmTensors({{"Weight_1", {65, 256}}}), {}, {},
       "Check failed: (w1_dims[0] == frame_size): 65!==64 weight first dims should be 64"},
      {"bias_1 width", Lstm(false), LstmTensors({{"Bias_1", {1, 255}}}), {}, {},
       "Check failed: (b_dims[1] == 4 * frame_size): 255!==256 Bias second dim must be 4 * 64"},
      {"no Weight_1 variable", Lstm(false),
       Empty({"Input", "Weight_0", "Bias_0", "Bias_1", "Hidden"}), {}, {},
       "Check failed: scope->FindVar(op_desc.Input(\"Weight_1\").front()): "},
      {"has_h0 without a C0 variable", Lstm(true),
       Empty({"Input", "Weight_0", "Weight_1", "Bias_0", "Bias_1", "Hidden", "H0"}), {}, {},
       "Check failed: var: No var found for C0"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // The tensors include H0 and C0, yet the record must hold null for both, since has_h0 is false.
  // This part runs after the fatal cases and needs a harness of its own.
  OpHarness h(Lstm(false));
  for (const TensorSpec& t : LstmTensors()) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const VRXDynamicLstmFuseParam& p = h.KernelParam<VRXDynamicLstmFuseParam>();
  EXPECT_EQ(p.input, h.tensor("Input"));
  EXPECT_EQ(p.weight_0, h.tensor("Weight_0"));
  EXPECT_EQ(p.weight_1, h.tensor("Weight_1"));
  EXPECT_EQ(p.bias_0, h.tensor("Bias_0"));
  EXPECT_EQ(p.bias_1, h.tensor("Bias_1"));
  EXPECT_EQ(p.h0, nullptr);
  EXPECT_EQ(p.c0, nullptr);
  EXPECT_EQ(p.hidden, h.tensor("Hidden"));
  EXPECT_FALSE(p.has_h0);
  EXPECT_TRUE(p.is_reverse);
}

// axis and flatten are the two settings that the shape cases vary. value and dtype are fixed and
// only checked for reaching the record unchanged.
mw::OpDef GenerateSequence(int axis, bool flatten) {
  return MakeOp("__vrx__generate_sequence")
      .Input("X", {"x"})
      .Output("Out", {"out"})
      .SetInt("axis", axis)
      .SetBool("flatten", flatten)
      .SetFloat("value", 2.5f)
      .SetInt("dtype", 3);
}

mw::OpDef Logit(float eps) {
  return MakeOp("__vrx__logit").Input("X", {"x"}).Output("Out", {"out"}).SetFloat("eps", eps);
}

// The lod attribute is a list of column cuts, unlike the row offsets a tensor carries. Each
// neighbouring pair bounds one piece, so n entries call for n - 1 outputs.
mw::OpDef MultiSoftmax(std::vector<int32_t> lod, std::vector<std::string> outputs) {
  return MakeOp("__vrx__multi_softmax")
      .Input("Input", {"x"})
      .Output("Output", outputs)
      .SetInts("lod", lod);
}

TEST(VRXSequenceOpsDeathTest, GenerateSequenceLogitAndMultiSoftmax) {
  const LoD lod = {{0, 3}};
  const std::vector<TensorSpec> x35 = {{"x", {3, 5}, lod}, {"out", {}}};
  std::vector<OpCase> cases;
  // For an input of rank 2 the accepted axes run from -2 to 1. The loop after this one takes the
  // nearest values outside, 2 and -3, and builds the expected text from the axis, since the
  // message prints it together with the dims.
  for (int axis : {-2, -1, 0, 1}) {
    cases.push_back({"axis " + std::to_string(axis), GenerateSequence(axis, false), x35,
                     {{"out", {3, 5}, lod}}});
  }
  for (int axis : {2, -3}) {
    cases.push_back({"axis " + std::to_string(axis), GenerateSequence(axis, false), x35, {}, {},
                     "Check failed: param_.axis >= -static_cast<int>(x_rank) && param_.axis < "
                     "static_cast<int>(x_rank): axis: " +
                         std::to_string(axis) + ", x_dims: {3,5}"});
  }
  // Output "c" is present for every case but is only named by the one that sets ConcatOut, so the
  // others show that the spare variable does no harm.
  const std::vector<TensorSpec> ms = {{"x", {8, 30}, {{0, 8}}}, {"a", {}}, {"b", {}}, {"c", {}}};
  // Flattening {3, 5} gives 15 elements, while the offsets {0, 3} are passed on as they are. The
  // cuts {0, 10, 30} split 30 columns into widths 10 and 20, and each piece keeps the 8 rows and
  // the offsets. A single cut bounds no piece, so "a" keeps its empty dims. The joined output is
  // expected at the full {8, 30} and lists no offsets.
  const std::vector<OpCase> more = {
      {"flatten", GenerateSequence(0, true), x35, {{"out", {15}, lod}}},
      {"generate sequence without X", GenerateSequence(0, false), {{"out", {}}}, {},
       {"param_.input test error!"}},
      {"logit", Logit(1e-6f), x35, {{"out", {3, 5}, lod}}},
      {"logit, eps 0", Logit(0.f), x35, {}, {}, "Check failed: param_.eps: "},
      {"logit, no X variable", Logit(1e-6f), {{"out", {}}}, {}, {},
       "Check failed: scope->FindVar(opdesc.Input(\"X\").front()): "},
      {"logit, no Out variable", Logit(1e-6f), {{"x", {3}}}, {}, {},
       "Check failed: scope->FindVar(opdesc.Output(\"Out\").front()): "},
      {"two pieces", MultiSoftmax({0, 10, 30}, {"a", "b"}), ms,
       {{"a", {8, 10}, {{0, 8}}}, {"b", {8, 20}, {{0, 8}}}}},
      {"no piece", MultiSoftmax({0}, {"a"}), ms, {{"a", {}}}},
      {"concat output", mw::OpDef(MultiSoftmax({0, 30}, {"a"})).Output("ConcatOut", {"c"}), ms,
       {{"a", {8, 30}, {{0, 8}}}, {"c", {8, 30}}}},
      {"rank 3", MultiSoftmax({0, 10}, {"a"}), {{"x", {8, 30, 1}}, {"a", {}}}, {}, {},
       "Check failed: (dim_size == 2): 3!==2 "},
      {"fewer outputs than pieces", MultiSoftmax({0, 10, 20, 30}, {"a", "b"}), ms, {}, {},
       "__vrx__multi_softmax: 4 lod entries need 3 outputs"},
      {"an empty lod", MultiSoftmax({}, {"a"}), ms, {}, {},
       "__vrx__multi_softmax: the lod attribute holds no entry"},
      {"an output no scope holds", MultiSoftmax({0, 30}, {"gone"}), ms, {}, {},
       "Check failed: var: No var found for gone"},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(VRXSequenceOps, BindTheirRecords) {
  {
    OpHarness h(GenerateSequence(1, true));
    // No "out" variable is added, and Attach is still expected to succeed with a null output. The
    // logit op differs: the cases above expect a fatal text when its Out variable is absent.
    h.AddTensor({"x", {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::VRXGenerateSequenceParam>();
    EXPECT_EQ(p.input, h.tensor("x"));
    EXPECT_EQ(p.output, nullptr);
    EXPECT_EQ(p.axis, 1);
    EXPECT_TRUE(p.flatten);
    EXPECT_EQ(p.value, 2.5f);
    EXPECT_EQ(p.dtype, 3);
  }
  {
    OpHarness h(Logit(1e-3f));
    h.AddTensor({"x", {}});
    h.AddTensor({"out", {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::VRXLogitParam>();
    EXPECT_EQ(p.input, h.tensor("x"));
    EXPECT_EQ(p.output, h.tensor("out"));
    EXPECT_EQ(p.eps, 1e-3f);
  }
  // "gone" names a variable that is never added. In the ConcatOut slot this leaves a null pointer,
  // whereas the same name in the Output slot is fatal in the cases above.
  OpHarness h(mw::OpDef(MultiSoftmax({0, 4, 9}, {"a", "b"})).Output("ConcatOut", {"gone"}));
  for (const TensorSpec& t : Empty({"x", "a", "b"})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const auto& p = h.KernelParam<operators::VRXMultiSoftmaxParam>();
  EXPECT_EQ(p.input, h.tensor("x"));
  EXPECT_EQ(p.concat_output, nullptr) << "an optional variable no scope holds stays null";
  EXPECT_EQ(p.output, std::vector<TensorZent*>({h.tensor("a"), h.tensor("b")}));
  EXPECT_EQ(p.lod, std::vector<int32_t>({0, 4, 9}));
}

// Every type without a kernel: the debug name of the class it creates, and
// the types that share a class.
TEST(OperatorsWithoutKernels, EachTypeCreatesItsClass) {
  // The first string is the registered type and the second the debug name, which need not agree:
  // search_seq_softmax reports search_seq_softmax_op. Types that share a class also share its
  // debug name, as the two padding mask entries and the two arithmetic entries do.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"match_matrix_tensor", "match_matrix_tensor"},
      {"search_seq_depadding", "search_seq_depadding"},
      {"search_grnn", "search_grnn"},
      {"search_seq_softmax", "search_seq_softmax_op"},
      {"sequence_concat", "sequence_concat"},
      {"var_conv_2d", "var_conv_2d"},
      {"attention_padding_mask", "attention_padding_mask"},
      {"search_attention_padding_mask", "attention_padding_mask"},
      {"sequence_arithmetic", "sequence_arithmetic"},
      {"search_seq_arithmetic", "sequence_arithmetic"},
      {"search_aligned_mat_mul", "search_aligned_mat_mul"},
      {"search_seq_fc", "search_seq_fc"},
      {"sequence_topk_avg_pooling", "sequence_topk_avg_pooling"},
      {"search_fc", "search_fc"},
      {"topk_pooling", "topk_pooling"},
      {"__vrx__conv2d", "VRXConv2d"},
      {"__vrx__squeeze_excitation_block", "SqueezeExcitation Op"},
      {"__vrx__resnet50", "ResNet50"},
      {"__vrx__softmax_topk", "VRXSoftmaxTopk"},
      {"__vrx__multi_encoder", "MultiEncoder"},
      {"__vrx__embedding_with_eltwise_add", "EmbeddingWithEltwiseAdd"},
      {"__vrx__fc", "VRXFc"},
      {"__vrx__trusk_search_attention", "VRXTruskSearchAttentionOp"},
      {"__vrx__trusk_search_attention2", "VRXTruskSearchAttention2Op"},
      {"__vrx__trusk_bid_emb_grnn_att", "VRXTruskBidEmbGrnnAttOp"},
      {"__vrx__trusk_bid_emb_grnn_att2", "VRXTruskBidEmbGrnnAttOp2"},
      {"__vrx__trusk_bid_emb_att", "VRXTruskBidEmbAttOp"},
      {"__vrx__trusk_match_conv_topk", "VRXTruskMatchConvTopkOp"},
      {"__vrx__trusk_merge_all", "VRXTruskMergeAllOp"},
      {"__vrx__bigru", "BiGRU Op"},
      {"__vrx__dynamic_lstm_fuse_op", "VRXDynamicLstm Op"},
      {"__vrx__generate_sequence", "VRXGenerateSequence"},
      {"__vrx__logit", "VRXLogit"},
      {"__vrx__multi_softmax", "VRXMultiSoftmax"},
  };
  // This count and the class count at the end go together. A new type changes this number, and it
  // changes the other one too unless it reuses an existing class.
  ASSERT_EQ(names.size(), 34u);
  std::map<std::string, const std::type_info*> classes;
  for (const auto& [type, debug_name] : names) {
    std::shared_ptr<OpZent> op = OpCreatorRegistry::Global().Create(type);
    // The assertion has to come before the uses of op below, because a null result would otherwise
    // be dereferenced. op_type must return the name asked for even when two names lead to the same
    // class.
    ASSERT_NE(op, nullptr) << type;
    EXPECT_EQ(op->op_type(), type);
    EXPECT_EQ(op->OpDebugName(), debug_name) << type;
    // typeid of the dereferenced pointer gives the dynamic class of a polymorphic object. The
    // type_info lives until the program ends, so keeping its address is valid after op is
    // destroyed at the end of each round.
    classes[type] = &typeid(*op);
  }
  // The type_info objects are compared by value, since equal types aren't guaranteed to have one
  // address. The keys must be spelled as in the table: operator[] adds a null pointer for an
  // unknown key, and that would then be dereferenced.
  EXPECT_EQ(*classes["attention_padding_mask"], *classes["search_attention_padding_mask"]);
  EXPECT_EQ(*classes["sequence_arithmetic"], *classes["search_seq_arithmetic"]);
  EXPECT_NE(*classes["__vrx__trusk_search_attention"], *classes["__vrx__trusk_search_attention2"]);
  std::set<std::type_index> distinct;
  // type_index supplies the ordering a set needs, which type_info itself lacks as a plain key. The
  // 34 types minus the two shared pairs' extra names leave 32 classes.
  for (const auto& [type, cls] : classes) distinct.insert(std::type_index(*cls));
  EXPECT_EQ(distinct.size(), 32u) << "13 search classes and 19 fused classes";
}

}  // namespace
}  // namespace zent
}  // namespace morvik
