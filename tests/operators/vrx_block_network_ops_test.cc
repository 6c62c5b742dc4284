// The accelerator's fused block and network operators: the family's
// bindings (must-exist, optional, lists), list-length checks, the widened
// paddings and the shape rules, from tables of cases with exact texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "operators/params/vrx.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::VRXBlockFuseParam;
using operators::VRXEmbeddingWithEltwiseAddParam;
using operators::VRXFcParam;
using operators::VRXMultiEncoderParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Exercises the vrx operators through descriptions built by small functions. A builder fills in
// inputs, outputs and attributes, starting for the block operators from a shared set that later
// settings can replace. Matching helpers supply tensors under the same names, and a case varies
// one or more settings before stating the expected dimensions, printed check lines or fatal text.
// The record tests attach an operator and compare the bound fields, which separates what binding
// does from the later shape check and inference. Failures come in two kinds: a check that returns
// false after printing, and a fatal one.
mw::OpDef Placed(mw::OpDef op) {
  return op.SetInts("op_type", {3, 1})
      .SetInts("place_x", {0, 1})
      .SetInts("place_y", {2})
      .SetInts("place_z", {})
      .SetInts("block_lod", {1, 1})
      .SetBool("has_bias", true)
      .SetBool("has_branch", false);
}

// has_bias stays true from Placed although no Bias is named, and convolution cases still pass.
// filter_dims keeps its 8 channels even where a case passes a Filter tensor with 3: the channel
// rule reads the tensor, while the cases below test this attribute for its length.
mw::OpDef Conv(std::vector<int32_t> paddings, std::vector<int32_t> strides = {1, 1},
               std::vector<int32_t> groups = {1}) {
  return Placed(MakeOp("__vrx__conv2d")
                    .Input("Input", {"in"})
                    .Input("Filter", {"f"})
                    .Output("Output", {"out"})
                    .Output("OutputMax", {"omax"}))
      .SetInts("filter_dims", {16, 8, 3, 3})
      .SetInts("strides", strides)
      .SetInts("paddings", paddings)
      .SetInts("dilations", {1, 1})
      .SetInts("groups", groups)
      .SetInts("act_type", {1})
      .SetFloats("act_param", {0.f});
}

// The spare tensor br takes part only when a case names it as Branch. The input alone carries a
// LoD, so a LoD expected on the output has to come from there.
std::vector<TensorSpec> ConvTensors(std::vector<int64_t> in, std::vector<int64_t> filter) {
  return {{"in", in, {{0, 1}}}, {"f", filter}, {"out", {}}, {"omax", {}}, {"br", {1, 16, 1, 1}}};
}

TEST(VRXConv2dOpDeathTest, ShapesPaddingsAndChecks) {
  const std::vector<int64_t> in = {1, 8, 10, 10}, filter = {16, 8, 3, 3};
  const LoD lod = {{0, 1}};
  mw::OpDef bad_dilations = Conv({1, 2});
  // Setting the same name with floats replaces the integer list. Read as integers it then comes
  // out empty, and the size check sees 0 instead of 2.
  bad_dilations.SetFloats("dilations", {1.f, 1.f});
  // Two paddings widen to pairs, {1, 2} to {1, 1, 2, 2}, so the height is 10 + 2 - 3 + 1 = 10 and
  // the width 10 + 4 - 3 + 1 = 12. VALID drops the padding: 10 - 3 + 1 = 8. With 2 groups, 6 input
  // channels equal 3 filter channels * 2, while 15 output channels leave a remainder of 1. The
  // overflow case sums 10 + 2 * 2147483647 = 4294967304.
  const std::vector<OpCase> cases = {
      {"explicit paddings widened", Conv({1, 2}), ConvTensors(in, filter),
       {{"out", {1, 16, 10, 12}, lod}, {"omax", {4}}}},
      {"VALID", mw::OpDef(Conv({1, 2})).SetString("padding_algorithm", "VALID"),
       ConvTensors(in, filter), {{"out", {1, 16, 8, 8}, lod}}},
      {"SAME, stride 2", mw::OpDef(Conv({1, 2}, {2, 2})).SetString("padding_algorithm", "SAME"),
       ConvTensors(in, filter), {{"out", {1, 16, 5, 5}, lod}}},
      {"groups 2", mw::OpDef(Conv({0, 0}, {1, 1}, {2})), ConvTensors({1, 6, 10, 10}, {16, 3, 3, 3}),
       {{"out", {1, 16, 8, 8}, lod}}},
      {"channels against groups", Conv({0, 0}), ConvTensors({1, 6, 10, 10}, {16, 3, 3, 3}), {}, {},
       "Check failed: (in_dims[1] == filter_dims[1] * groups): 6!==3 The number of input channels "
       "should be equal to filter channels * groups."},
      {"output channels against groups", Conv({0, 0}, {1, 1}, {2}),
       ConvTensors({1, 6, 10, 10}, {15, 3, 3, 3}), {}, {},
       "Check failed: (filter_dims[0] % groups == 0): 1!==0 The number of output channels should "
       "be divided by groups."},
      {"three paddings", Conv({1, 2, 3}), ConvTensors(in, filter), {}, {},
       "Paddings size should be the same or twice as the input size."},
      {"dilations without an int list", bad_dilations, ConvTensors(in, filter), {}, {},
       "Check failed: (dilations.size() == 2UL): 0!==2 "},
      {"filter_dims of 3", mw::OpDef(Conv({0, 0})).SetInts("filter_dims", {16, 8, 3}),
       ConvTensors(in, filter), {}, {}, "Check failed: (param_.filter_dims.size() == 4UL): 3!==4 "},
      {"input of rank 3", Conv({0, 0}), ConvTensors({8, 10, 10}, filter), {}, {},
       "Check failed: (in_dims.size() == 4UL): 3!==4 Conv intput should be 4-D tensor."},
      {"stride 0", Conv({0, 0}, {1, 0}), ConvTensors(in, filter), {}, {},
       "Check failed: stride != 0: a stride of 0"},
      {"groups 0", Conv({0, 0}, {1, 1}, {0}), ConvTensors(in, filter), {}, {},
       "Check failed: param_.groups[0] != 0: a groups entry of 0"},
      {"has_branch without a Branch", mw::OpDef(Conv({0, 0})).SetBool("has_branch", true),
       ConvTensors(in, filter), {}, {}, "has_branch is set but no Branch is bound"},
      {"branch of rank 3",
       mw::OpDef(Conv({0, 0})).SetBool("has_branch", true).Input("Branch", {"b3"}),
       [&] {
         // The rank 3 branch is added for this case alone; br remains in the list but is not
         // bound.
         std::vector<TensorSpec> t = ConvTensors(in, filter);
         t.push_back({"b3", {16, 8, 8}});
         return t;
       }(),
       {}, {}, "Check failed: (branch_dims.size() == 4UL): 3!==4 ConvVRXOp branch should be 4-D tensor."},
      {"output extent overflows",
       Conv({2147483647, 0}),
       ConvTensors(in, filter), {}, {},
       "__vrx__conv2d: padded extent 4294967304 does not fit 32 bits"},
      {"no Filter variable", Conv({0, 0}), {{"in", in}, {"out", {}}, {"omax", {}}}, {}, {},
       "Check failed: scope->FindVar(op_desc.Input(\"Filter\").front()): "},
      {"no OutputMax variable", Conv({0, 0}), {{"in", in}, {"f", filter}, {"out", {}}}, {}, {},
       "Check failed: scope->FindVar(op_desc.Output(\"OutputMax\").front()): "},
      {"int8 without Output0_scale",
       mw::OpDef(Conv({0, 0}))
           .SetBool("enable_int8", true)
           .SetFloats("Input0_scale", {0.5f})
           .SetFloats("Filter0_scale", {0.25f}),
       ConvTensors(in, filter), {}, {}, "the scale attribute Output0_scale is missing"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(VRXConv2dOp, TheRecordAndTheSharedPaddingsTheKernelSees) {
  // Input0_scale has two entries and the record takes the first, 0.5. Bias names a variable that
  // is not added. Explicit paddings are given together with SAME, so the list passes through two
  // states that are compared separately below.
  OpHarness h(Conv({1, 2}, {2, 2})
                  .SetString("padding_algorithm", "SAME")
                  .Input("Branch", {"br"})
                  .Input("Bias", {"missing"})
                  .SetBool("has_input_max", true)
                  .Input("InputMax", {"imax"})
                  .SetBool("enable_int8", true)
                  .SetBool("has_branch", true)
                  .SetFloats("Input0_scale", {0.5f, 9.f})
                  .SetFloats("Filter0_scale", {0.25f})
                  .SetFloats("Output0_scale", {2.f})
                  .SetFloats("Branch0_scale", {4.f}));
  for (const TensorSpec& t : ConvTensors({1, 8, 10, 10}, {16, 8, 3, 3})) h.AddTensor(t);
  h.AddTensor({"imax", {4}});
  ASSERT_TRUE(h.Attach());
  const VRXBlockFuseParam& p = h.KernelParam<VRXBlockFuseParam>();
  EXPECT_EQ(p.input, h.tensor("in"));
  EXPECT_EQ(p.filter, h.tensor("f"));
  EXPECT_EQ(p.bias, nullptr) << "an optional variable no scope holds stays null";
  EXPECT_EQ(p.branch, h.tensor("br"));
  EXPECT_EQ(p.input_max, h.tensor("imax"));
  EXPECT_EQ(p.output, h.tensor("out"));
  EXPECT_EQ(p.output_max, h.tensor("omax"));
  EXPECT_EQ(p.op_type, std::vector<int32_t>({3, 1}));
  EXPECT_EQ(p.place_x, std::vector<int32_t>({0, 1}));
  EXPECT_EQ(p.place_y, std::vector<int32_t>({2}));
  EXPECT_TRUE(p.place_z.empty());
  EXPECT_EQ(p.filter_dims, std::vector<int32_t>({16, 8, 3, 3}));
  EXPECT_EQ(p.strides, std::vector<int32_t>({2, 2}));
  // After attaching, the list holds the explicit paddings in widened form; the padding algorithm
  // has not been applied yet.
  EXPECT_EQ(*p.paddings, std::vector<int32_t>({1, 1, 2, 2}));
  EXPECT_EQ(*p.dilations, std::vector<int32_t>({1, 1}));
  EXPECT_EQ(p.groups, std::vector<int32_t>({1}));
  EXPECT_EQ(p.act_type, std::vector<int32_t>({1}));
  EXPECT_EQ(p.act_param, std::vector<float>({0.f}));
  EXPECT_EQ(p.block_lod, std::vector<int32_t>({1, 1}));
  EXPECT_TRUE(p.has_bias);
  EXPECT_TRUE(p.has_branch);
  EXPECT_TRUE(p.enable_int8);
  EXPECT_FALSE(p.enable_int16);
  EXPECT_EQ(p.input_scale, 0.5f);
  EXPECT_EQ(p.filter_scale, 0.25f);
  EXPECT_EQ(p.output_scale, 2.f);
  EXPECT_EQ(p.branch_scale, 4.f);
  ASSERT_TRUE(h.CheckShape());
  // p refers to the attached operator's record, so the comparison below sees the rewritten list
  // without fetching it again. SAME with stride 2 gives 10 / 2 = 5 positions and needs (5 - 1) * 2
  // + 3 - 10 = 1 padding per axis, placed at the end as {0, 1}.
  h.InferShape();
  // "SAME" is resolved into the lists the kernel shares.
  EXPECT_EQ(*p.paddings, std::vector<int32_t>({0, 1, 0, 1}));
  EXPECT_EQ(h.dims("out"), DDim({1, 16, 5, 5}));
}

// Placed has already set both flags, and the later calls replace has_bias with false and
// has_branch with the argument. Branch is named in either case, so the flag alone decides whether
// its shape matters.
mw::OpDef SqueezeExcitation(bool has_branch) {
  return Placed(MakeOp("__vrx__squeeze_excitation_block")
                    .Input("Input", {"in"})
                    .Input("Filter", {"f"})
                    .Input("Branch", {"br"})
                    .Output("Output", {"out"}))
      .SetBool("has_bias", false)
      .SetBool("has_branch", has_branch)
      .SetInts("filter_dims", {16, 64})
      .SetInts("act_type", {1, 1, 5})
      .SetFloats("act_param", {0.f, 0.f, 1.f});
}

TEST(VRXSqueezeExcitationOpDeathTest, ShapesAndChecks) {
  const LoD lod = {{0, 2}};
  // f is fixed at {16, 64}, so the channel case fails through the filter_dims attribute and not
  // through the tensor, the opposite of the convolution's channel rule.
  auto tensors = [&](std::vector<int64_t> in, std::vector<int64_t> branch) {
    return std::vector<TensorSpec>{{"in", in, lod}, {"f", {16, 64}}, {"br", branch}, {"out", {}}};
  };
  // The output repeats the input dimensions. A used branch must match them, so 7 against 8 in the
  // last one is refused, while a branch without dimensions passes when has_branch is false.
  // has_bias without a named Bias is refused here, although the convolution accepts it.
  const std::vector<OpCase> cases = {
      {"passes", SqueezeExcitation(false), tensors({2, 64, 7, 7}, {}), {{"out", {2, 64, 7, 7}, lod}}},
      {"with a branch", SqueezeExcitation(true), tensors({2, 64, 7, 7}, {2, 64, 7, 7}),
       {{"out", {2, 64, 7, 7}, lod}}},
      {"channels", mw::OpDef(SqueezeExcitation(false)).SetInts("filter_dims", {16, 32}),
       tensors({2, 64, 7, 7}, {}), {}, {}, "Check failed: (channel == filter_dims[1]): 64!==32 "},
      {"branch extent", SqueezeExcitation(true), tensors({2, 64, 7, 7}, {2, 64, 7, 8}), {}, {},
       "Check failed: (in_dims[i] == branch_dims[i]): 7!==8 "},
      {"two activations", mw::OpDef(SqueezeExcitation(false)).SetInts("act_type", {1, 1}),
       tensors({2, 64, 7, 7}, {}), {}, {}, "Check failed: (param_.act_type.size() == 3UL): 2!==3 "},
      {"has_bias without a Bias variable", mw::OpDef(SqueezeExcitation(false)).SetBool("has_bias", true),
       tensors({2, 64, 7, 7}, {}), {}, {}, "Check failed: !op_desc.Input(\"Bias\").empty(): "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(VRXNetworkOpsDeathTest, ResNetSoftmaxTopkAndEncoderShapes) {
  const mw::OpDef resnet = MakeOp("__vrx__resnet50")
                               .Input("Input", {"in"})
                               .Input("Filter", {"w0", "w1"})
                               .Input("Bias", {"b0"})
                               .Output("Output", {"out"});
  // axis is left out, so the plain case relies on the operator's default. Cases that need another
  // axis or k change a copy.
  const mw::OpDef topk = MakeOp("__vrx__softmax_topk")
                             .Input("X", {"x"})
                             .Output("Out", {"out"})
                             .Output("Indices", {"idx"})
                             .SetInt("k", 3);
  const std::vector<TensorSpec> topk_tensors = {{"x", {4, 10}, {{0, 4}}}, {"out", {}}, {"idx", {}}};
  const LoD lod = {{0, 4}};
  // FCWeightMax is a list of strings and not an input, yet its entries name variables that must
  // exist: the last case leaves out wmax and fails a tensor check.
  mw::OpDef encoder = MakeOp("__vrx__multi_encoder")
                          .Input("Input", {"in"})
                          .Input("FCWeight", {"w"})
                          .Output("Output", {"out"})
                          .SetInt("n_layers", 12)
                          .SetInt("hidden_dim", 3072)
                          .SetInt("head_num", 12)
                          .SetInt("size_per_head", 64)
                          .SetString("act_type", "gelu")
                          .SetString("precision", "int16")
                          .SetBool("enable_qkv_fusion", true)
                          .SetBool("norm_before", false)
                          .SetBool("adaptive_seqlen", false)
                          .SetBool("per_channel", false)
                          .SetStrings("FCWeightMax", {"wmax"})
                          .SetStrings("FCQuantTypes", {"int16"});
  const std::vector<TensorSpec> enc = {{"in", {2, 128, 768}}, {"w", {}}, {"out", {}}, {"wmax", {}}};
  // The setters change a description in place, so the copy keeps encoder intact for the other
  // cases. The slice takes [0, 1) of axis 1, which reduces {2, 128, 768} to {2, 1, 768} before an
  // axis is dropped.
  auto sliced = [&](bool norm_before, std::vector<int32_t> decrease) {
    return mw::OpDef(encoder)
        .SetBool("norm_before", norm_before)
        .SetInts("slice_axes", {1})
        .SetInts("slice_starts", {0})
        .SetInts("slice_ends", {1})
        .SetInts("slice_decrease_axis", decrease);
  };
  const mw::OpDef packed =
      mw::OpDef(encoder).Input("SeqLod", {"seq_lod"}).Input("PadSeqLen", {"pad_len"});
  std::vector<TensorSpec> packed_tensors = enc;
  // The four offsets 0, 10, 40, 64 bound three sequences, so the batch becomes 3, and the value 64
  // in pad_len becomes the second dimension. Of the input's {2, 128, 768} only the 768 survives.
  packed_tensors.push_back({"seq_lod", {4}, {}, {0, 10, 40, 64}, PrecisionType::kInt32});
  packed_tensors.push_back({"pad_len", {1}, {}, {64}, PrecisionType::kInt32});
  std::vector<TensorSpec> no_pad_len = enc;
  no_pad_len.push_back({"seq_lod", {4}, {}, {0, 10, 40, 64}, PrecisionType::kInt32});
  // resnet50 keeps the batch size and turns the rest into 2048, 1, 1. Top-k shrinks the last
  // dimension even for axis 0, where {4, 10} still becomes {4, 3}; axis 2 lies outside rank 2 and
  // fails with a printed line, not a fatal one. Dropping axis 1 of the sliced encoder output gives
  // {2, 768}, but with norm_before the extent of 1 stays. Axis 2 still has extent 768 and cannot
  // be dropped.
  const std::vector<OpCase> cases = {
      {"resnet50", resnet, {{"in", {8, 3, 224, 224}}, {"w0", {}}, {"w1", {}}, {"b0", {}}, {"out", {}}},
       {{"out", {8, 2048, 1, 1}}}},
      {"resnet50 of rank 3", resnet, {{"in", {3, 224, 224}}, {"w0", {}}, {"w1", {}}, {"b0", {}}, {"out", {}}},
       {}, {}, "Check failed: (out.size() >= 4UL): 3!>=4 __vrx__resnet50 input should be at least 4-D"},
      {"resnet50, a weight no scope holds", resnet, {{"in", {8, 3, 2, 2}}, {"w0", {}}, {"b0", {}}, {"out", {}}},
       {}, {}, "Check failed: var: No var found for w1"},
      {"softmax topk", topk, topk_tensors, {{"out", {4, 3}, lod}, {"idx", {4, 3}, lod}}},
      {"softmax topk, axis 0", mw::OpDef(topk).SetInt("axis", 0), topk_tensors,
       {{"out", {4, 3}, lod}, {"idx", {4, 3}, lod}}},
      {"softmax topk, axis 2", mw::OpDef(topk).SetInt("axis", 2), topk_tensors, {},
       {"param_.axis >= -static_cast<int>(x_rank) && param_.axis < static_cast<int>(x_rank) test "
        "error!"}},
      {"softmax topk, k 0", mw::OpDef(topk).SetInt("k", 0), topk_tensors, {}, {},
       "Check failed: (param_.K >= 1): 0!>=1 VRXSoftmaxTopk param K is 0 which is not valid"},
      {"softmax topk, no Indices variable", topk, {{"x", {4, 10}}, {"out", {}}}, {}, {},
       "Check failed: param_.indices: "},
      {"encoder", encoder, enc, {{"out", {2, 128, 768}}}},
      {"encoder, packed batch", packed, packed_tensors, {{"out", {3, 64, 768}}}},
      {"encoder, SeqLod without PadSeqLen", mw::OpDef(encoder).Input("SeqLod", {"seq_lod"}),
       no_pad_len, {}, {}, "__vrx__multi_encoder: SeqLod is bound without PadSeqLen"},
      {"encoder, first token", sliced(false, {1}), enc, {{"out", {2, 768}}}},
      {"encoder, first token, norm before", sliced(true, {1}), enc, {{"out", {2, 1, 768}}}},
      {"encoder, decrease axis 2", sliced(false, {2}), enc, {}, {},
       "Check failed: (out_dims[slice_decrease_axis[i]] == 1): 768!==1 vrx multiencoder with slice "
       "decrease dim should be 1"},
      {"encoder, decrease axis 3", sliced(false, {3}), enc, {}, {},
       "__vrx__multi_encoder: decrease axis 3 is outside 0 to 2"},
      {"encoder of rank 2", encoder, {{"in", {2, 768}}, {"w", {}}, {"out", {}}, {"wmax", {}}}, {}, {},
       "Check failed: (param_.input->dims().size() == 3UL): 2!==3 "},
      {"encoder, a weight maximum no scope holds", encoder, {{"in", {2, 1, 4}}, {"w", {}}, {"out", {}}},
       {}, {}, "Check failed: tensor != nullptr: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(VRXMultiEncoderOp, BindsTheRecord) {
  // enable_int8 is on without scale attributes and attaching still succeeds, so the encoder does
  // not share the scale rule of the convolution and fc operators. SeqLod names a variable that is
  // not added, while PadSeqLen is not named at all; both end as null, and no pairing error
  // follows.
  OpHarness h(MakeOp("__vrx__multi_encoder")
                  .Input("Input", {"in"})
                  .Input("FCWeight", {"w0", "w1"})
                  .Input("FCBias", {"b0"})
                  .Input("LNScale", {"s0"})
                  .Input("LNBias", {"lb0"})
                  .Input("Mask", {"mask"})
                  .Input("SeqLod", {"absent"})
                  .Output("Output", {"out"})
                  .SetInt("n_layers", 2)
                  .SetInt("hidden_dim", 16)
                  .SetInt("head_num", 4)
                  .SetInt("size_per_head", 2)
                  .SetString("act_type", "relu")
                  .SetString("precision", "int8")
                  .SetBool("enable_qkv_fusion", false)
                  .SetBool("norm_before", true)
                  .SetBool("adaptive_seqlen", true)
                  .SetBool("per_channel", true)
                  .SetBool("enable_int8", true)
                  .SetFloats("FCInputMax", {1.f, 2.f})
                  .SetStrings("FCWeightMax", {"m0", "m1"})
                  .SetStrings("FCQuantTypes", {"a", "b"})
                  .SetInts("slice_axes", {1}));
  // Empty dimensions are enough because this test stops after attaching and runs neither the shape
  // check nor inference. m0 and m1 are in the list because FCWeightMax looks them up by name.
  for (const char* n : {"in", "w0", "w1", "b0", "s0", "lb0", "mask", "out", "m0", "m1"}) {
    h.AddTensor({n, {}});
  }
  ASSERT_TRUE(h.Attach());
  const VRXMultiEncoderParam& p = h.KernelParam<VRXMultiEncoderParam>();
  EXPECT_EQ(p.input, h.tensor("in"));
  EXPECT_EQ(p.fc_weight, std::vector<const TensorZent*>({h.tensor("w0"), h.tensor("w1")}));
  EXPECT_EQ(p.fc_bias, std::vector<const TensorZent*>({h.tensor("b0")}));
  EXPECT_EQ(p.ln_scale, std::vector<const TensorZent*>({h.tensor("s0")}));
  EXPECT_EQ(p.ln_bias, std::vector<const TensorZent*>({h.tensor("lb0")}));
  EXPECT_EQ(p.mask, h.tensor("mask"));
  EXPECT_EQ(p.SeqLod, nullptr);
  EXPECT_EQ(p.PadSeqLen, nullptr);
  EXPECT_EQ(p.output, h.tensor("out"));
  // One slice list is set and the other three stay empty; attaching accepts the unequal lengths.
  EXPECT_EQ(p.slice_axes, std::vector<int32_t>({1}));
  EXPECT_TRUE(p.slice_starts.empty());
  EXPECT_TRUE(p.slice_ends.empty());
  EXPECT_TRUE(p.slice_decrease_axis.empty());
  EXPECT_EQ(p.fc_input_max, std::vector<float>({1.f, 2.f}));
  // The strings m0 and m1 have become tensor pointers, while fc_quant_types keeps its strings as
  // given.
  EXPECT_EQ(p.fc_weight_max, std::vector<TensorZent*>({h.tensor("m0"), h.tensor("m1")}));
  EXPECT_EQ(p.fc_quant_types, std::vector<std::string>({"a", "b"}));
  EXPECT_EQ(p.n_layers, 2);
  EXPECT_EQ(p.head_num, 4);
  EXPECT_EQ(p.size_per_head, 2);
  EXPECT_EQ(p.hidden_dim, 16);
  EXPECT_EQ(p.act_type, "relu");
  EXPECT_EQ(p.precision, "int8");
  EXPECT_FALSE(p.enable_qkv_fusion);
  EXPECT_TRUE(p.norm_before);
  EXPECT_TRUE(p.adaptive_seqlen);
  EXPECT_TRUE(p.per_channel);
}

// Ids and tables are numbered alike, so entry i of one list pairs with entry i of the other.
// EmbeddingTensors repeats this naming and has to change along with it.
mw::OpDef Embedding(int ids) {
  mw::OpDef op = MakeOp("__vrx__embedding_with_eltwise_add").Output("Output", {"out"});
  std::vector<std::string> id_names, tables;
  for (int i = 0; i < ids; ++i) {
    id_names.push_back("id" + std::to_string(i));
    tables.push_back("t" + std::to_string(i));
  }
  return op.Input("Ids", id_names).Input("Tables", tables).SetInt64("padding_idx", 0);
}

// seq_lod and pad_len are in the list for any number of ids but are bound only by operators that
// name them. The first id tensor alone carries a LoD, which the output is expected to show. The
// table width 768 becomes the last output dimension.
std::vector<TensorSpec> EmbeddingTensors(const std::vector<std::vector<int64_t>>& ids) {
  std::vector<TensorSpec> t = {{"out", {}}, {"seq_lod", {}}, {"pad_len", {}}};
  for (size_t i = 0; i < ids.size(); ++i) {
    t.push_back({"id" + std::to_string(i), ids[i], i == 0 ? LoD{{0, 2}} : LoD{}});
    t.push_back({"t" + std::to_string(i), {30000, 768}});
  }
  return t;
}

// in_num_col_dims counts the leading dimensions that form the rows of the flattened input; the
// others multiply into its columns. With 1, {4, 3, 5} becomes 4 x 15; with -1, all but the last
// form the rows, giving 12 x 5.
mw::OpDef Fc(int in_num_col_dims, bool transpose_w) {
  return MakeOp("__vrx__fc")
      .Input("Input", {"in"})
      .Input("Filter", {"w"})
      .Output("Output", {"out"})
      .Output("OutputMax", {"omax"})
      .SetInt("act_type", 1)
      .SetFloat("act_param", 0.5f)
      .SetBool("has_bias", false)
      .SetInt("in_num_col_dims", in_num_col_dims)
      .SetBool("transpose_x", false)
      .SetBool("transpose_w", transpose_w);
}

// bias has to stay last, since the bias cases below replace its dimensions through back().
std::vector<TensorSpec> FcTensors(std::vector<int64_t> in, std::vector<int64_t> w) {
  return {{"in", in, {{0, 4}}}, {"w", w}, {"out", {}}, {"omax", {}}, {"bias", {}}};
}

TEST(VRXEmbeddingAndFcOpsDeathTest, ShapesAndChecks) {
  const LoD lod = {{0, 2}};
  const mw::OpDef masked = mw::OpDef(Embedding(1))
                               .Input("Mask", {"mask"})
                               .Output("SeqLod", {"seq_lod"})
                               .Output("PadSeqLen", {"pad_len"});
  std::vector<TensorSpec> masked_tensors = EmbeddingTensors({{2, 16}});
  masked_tensors.push_back({"mask", {2, 16, 1}});
  // The outputs SeqLod and PadSeqLen are not named here. The case is refused although both tensors
  // are present, because a mask demands the bindings.
  const mw::OpDef mask_only = mw::OpDef(Embedding(1)).Input("Mask", {"mask"});
  // A trailing id dimension of 1 is dropped, so {2, 16, 1} and {2, 16} both lead to {2, 16, 768},
  // while a width of 2 is refused. In the fc cases the weight needs as many rows as the flattened
  // input has columns, or as many columns when transposed. For rank 0, an in_num_col_dims of -1
  // stays negative and turns into 18446744073709551615 as an unsigned size, so the comparison
  // fails.
  const std::vector<OpCase> cases = {
      {"three id tensors",
       Embedding(3),
       EmbeddingTensors({{2, 16, 1}, {2, 16, 1}, {2, 16, 1}}),
       {{"out", {2, 16, 768}, lod}}},
      {"id rank 3 of width 2",
       Embedding(1),
       EmbeddingTensors({{2, 16, 2}}),
       {},
       {},
       "unsupported id_rank: 3"},
      {"ids of other shapes",
       Embedding(2),
       EmbeddingTensors({{2, 16}, {2, 15}}),
       {},
       {},
       "Check failed: (ids_dim[j] == param_.Ids[i]->dims()[j]): 16!==15 "},
      {"mask of rank 3 over ids of rank 2",
       masked,
       masked_tensors,
       {{"out", {2, 16, 768}, lod}, {"pad_len", {1}}}},
      {"mask without the outputs",
       mask_only,
       masked_tensors,
       {},
       {},
       "Check failed: param_.SeqLod != nullptr: "},
      {"no ids",
       MakeOp("__vrx__embedding_with_eltwise_add")
           .Output("Output", {"out"})
           .SetInt64("padding_idx", 0),
       {{"out", {}}},
       {},
       {},
       "__vrx__embedding_with_eltwise_add lists no Ids"},
      {"fc, one row dimension",
       Fc(1, false),
       FcTensors({4, 3, 5}, {15, 10}),
       {{"out", {4, 10}, {{0, 4}}}}},
      {"fc, all but the last",
       Fc(-1, false),
       FcTensors({4, 3, 5}, {5, 10}),
       {{"out", {4, 3, 10}, {{0, 4}}}}},
      {"fc, transposed weight",
       Fc(1, true),
       FcTensors({4, 3, 5}, {10, 15}),
       {{"out", {4, 10}, {{0, 4}}}}},
      {"fc, bias [1, 10]",
       mw::OpDef(Fc(1, false)).Input("Bias", {"bias"}),
       [] {
         std::vector<TensorSpec> t = FcTensors({4, 3, 5}, {15, 10});
         // A rank 2 bias needs 1 as its first dimension and the weight's 10 columns as its second;
         // the next case breaks the first rule with 2.
         t.back().dims = {1, 10};
         return t;
       }(),
       {{"out", {4, 10}, {{0, 4}}}}},
      {"fc, bias [2, 10]",
       mw::OpDef(Fc(1, false)).Input("Bias", {"bias"}),
       [] {
         std::vector<TensorSpec> t = FcTensors({4, 3, 5}, {15, 10});
         t.back().dims = {2, 10};
         return t;
       }(),
       {},
       {"bias_dims[0] == 1 check failed!", "2 != 1"}},
      {"fc, weight rows",
       Fc(1, false),
       FcTensors({4, 3, 5}, {14, 10}),
       {},
       {"in_mat_dims[1] == w_dims_0 check failed!", "15 != 14"}},
      {"fc of rank 0",
       Fc(-1, false),
       FcTensors({}, {1, 10}),
       {},
       {"input_dims.size() > static_cast<size_t>(in_num_col_dims) check failed!",
        "0 <= 18446744073709551615"}},
      {"fc, weight of rank 3",
       Fc(1, false),
       FcTensors({4, 5}, {5, 10, 1}),
       {},
       {"w_dims.size() == 2UL check failed!", "3 != 2"}},
      {"fc, int16 without Filter0_scale",
       mw::OpDef(Fc(1, false)).SetBool("enable_int16", true).SetFloats("Input0_scale", {1.f}),
       FcTensors({4, 5}, {5, 10}),
       {},
       {},
       "the scale attribute Filter0_scale is missing"},
      {"fc, no InputMax variable",
       mw::OpDef(Fc(1, false)).SetBool("has_input_max", true).Input("InputMax", {"imax"}),
       FcTensors({4, 5}, {5, 10}),
       {},
       {},
       "Check failed: scope->FindVar(op_desc.Input(\"InputMax\").front()): "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(VRXEmbeddingAndFcOpsDeathTest, FcRecordAndItsShapeInferenceBeforeTheCheck) {
  OpHarness h(Fc(-1, false)
                  .Input("Bias", {"bias"})
                  .SetFloat("alpha", 2.f)
                  .SetBool("enable_int8", true)
                  .SetFloats("Input0_scale", {0.5f})
                  .SetFloats("Filter0_scale", {0.1f, 0.2f})
                  .SetFloats("Output0_scale", {3.f})
                  .SetBool("per_channel", true));
  for (const TensorSpec& t : FcTensors({4, 3, 5}, {5, 10})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  {
    const VRXFcParam& p = h.KernelParam<VRXFcParam>();
    EXPECT_EQ(p.input, h.tensor("in"));
    EXPECT_EQ(p.w, h.tensor("w"));
    // Binding follows the named input and not the flag: has_bias is false, yet the pointer is set.
    EXPECT_EQ(p.bias, h.tensor("bias"));
    EXPECT_EQ(p.input_max, nullptr);
    EXPECT_EQ(p.output, h.tensor("out"));
    EXPECT_EQ(p.output_max, h.tensor("omax"));
    EXPECT_EQ(p.act_type, 1);
    EXPECT_EQ(p.act_param, 0.5f);
    // The record keeps the whole list of filter scales, whereas the input and output scales are
    // single numbers.
    EXPECT_EQ(p.weight_scale, std::vector<float>({0.1f, 0.2f}));
    EXPECT_FALSE(p.has_bias);
    EXPECT_EQ(p.in_num_col_dims, -1);
    EXPECT_FALSE(p.transpose_x);
    EXPECT_FALSE(p.transpose_w);
    EXPECT_TRUE(p.enable_int8);
    EXPECT_FALSE(p.enable_int16);
    EXPECT_EQ(p.input_scale, 0.5f);
    EXPECT_EQ(p.output_scale, 3.f);
    EXPECT_TRUE(p.per_channel);
    EXPECT_EQ(p.alpha, 2.f);
  }
  // The weight has 10 columns, so a bias of {1} makes the check return false without ending the
  // process. The check reads the current dimensions, so the same harness passes once the bias is
  // resized to {10}.
  h.tensor("bias")->Resize({1});
  EXPECT_FALSE(h.CheckShape());
  h.tensor("bias")->Resize({10});
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  // The leading 4 and 3 are kept, and the last dimension, 5, gives way to the weight's 10 columns.
  EXPECT_EQ(h.dims("out"), DDim({4, 3, 10}));
}

TEST(VRXEmbeddingOp, BindsTheRecord) {
  // PadSeqLen is named without SeqLod, and attaching accepts that. seq_lod is among the tensors
  // added below, yet the field stays null because the operator does not name it.
  OpHarness h(mw::OpDef(Embedding(2)).Output("PadSeqLen", {"pad_len"}));
  for (const TensorSpec& t : EmbeddingTensors({{2, 3}, {2, 3}})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const VRXEmbeddingWithEltwiseAddParam& p = h.KernelParam<VRXEmbeddingWithEltwiseAddParam>();
  EXPECT_EQ(p.Ids, std::vector<const TensorZent*>({h.tensor("id0"), h.tensor("id1")}));
  EXPECT_EQ(p.Tables, std::vector<const TensorZent*>({h.tensor("t0"), h.tensor("t1")}));
  EXPECT_EQ(p.Mask, nullptr);
  EXPECT_EQ(p.SeqLod, nullptr);
  EXPECT_EQ(p.PadSeqLen, h.tensor("pad_len"));
  EXPECT_EQ(p.Out, h.tensor("out"));
  EXPECT_EQ(p.padding_idx, 0);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
