/*
 * Attaches convolution descriptions to in-memory scopes and compares what ends up in ConvParam,
 * the record that a kernel receives a copy of. Each test builds a description with ConvDesc, adds
 * the tensors it names, attaches, and then reads the kernel's copy. The shape tests go on to
 * CheckShape and InferShape, in that order, because inference rewrites paddings and dilations that
 * the operator and the copy share. Faults show up in two ways: shape mismatches are soft and only
 * recorded as check lines, while bad geometry, unknown activations and unbound tensors end the
 * process and need death tests. Activation and int8 attributes are also run through the transposed
 * convolution, which fills the same record.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/op_registry.h"
#include "operators/conv_op.h"
#include "operators/conv_transpose_op.h"
#include "operators/params/conv.h"
#include "tests/operators/activation_record.h"
#include "tests/operators/conv_desc.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace test {
namespace {

using operators::ConvOpZent;
using operators::ConvParam;

// A description with the required arguments and attributes only: every
// other field of the record is spelled out, so that a changed default shows.
TEST(ConvOp, RequiredAttributesOnly) {
  // The braces fill ConvGeometry in order: strides, paddings, dilations, groups. ConvDesc writes
  // just these, so any other value asserted below comes from the record's defaults or from the
  // operator itself.
  OpHarness h(ConvDesc("conv2d", {{2, 2}, {0, 0}, {1, 1}, 1}));
  // All three variables must exist, even the output with its empty dims, because attaching is
  // fatal when x, filter or output stays unbound.
  for (const TensorSpec& t : ConvTensors({1, 3, 8, 8}, {4, 3, 3, 3})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const ConvParam& p = h.KernelParam<ConvParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.filter, h.tensor("w"));
  EXPECT_EQ(p.output, h.tensor("y"));
  EXPECT_EQ(p.bias, nullptr);
  EXPECT_EQ(p.residual_data, nullptr);
  EXPECT_EQ(p.second_x, nullptr);
  EXPECT_EQ(p.strides, std::vector<int32_t>({2, 2}));
  EXPECT_EQ(p.groups, 1);
  // Joining the flags with || makes a single assertion fail as soon as one of them is set, though
  // the message does not tell which.
  EXPECT_FALSE(p.fuse_relu || p.fuse_sigmoid || p.fuse_tanh || p.fuse_swish || p.fuse_abs);
  EXPECT_EQ(p.data_format, "Anylayout");
  ExpectSameRecord(p.activation_param, StatedActivationDefaults());
  EXPECT_EQ(p.activation_param.X, nullptr);
  EXPECT_EQ(p.activation_param.prelu_alpha, nullptr);
  EXPECT_TRUE(p.fuse_elementwise_op_type.empty());
  EXPECT_TRUE(p.output_size.empty());
  EXPECT_TRUE(p.output_padding.empty());
  EXPECT_FALSE(p.enable_int8);
  EXPECT_EQ(p.input_scale, 1.f);
  EXPECT_TRUE(p.weight_scale.empty());
  EXPECT_EQ(p.output_scale, 1.f);
  EXPECT_EQ(p.bit_length, 8);
  EXPECT_TRUE(p.scale_activation_type.empty());
}

// Padding normalisation, "SAME" and "VALID", and the output extents. The
// kernel's copy is taken before the shape inference and must see its edits.
TEST(ConvOp, PaddingsDilationsAndOutputShape) {
  // One case: x, w, g and algorithm go into the description and scope, while paddings, dilations
  // and out are what must be found after InferShape. Paddings are expected as begin/end pairs per
  // spatial dimension, so {1, 2} becomes {1, 1, 2, 2}.
  struct Row {
    const char* label;
    const char* type;
    std::vector<int64_t> x, w;
    ConvGeometry g;
    std::string algorithm;
    std::vector<int32_t> paddings, dilations;
    std::vector<int64_t> out;
  };
  // An extent is (in + pads - (dilation * (k - 1) + 1)) / stride + 1, rounded down. For "four
  // kept" the height is (8 + 1 + 2 - 3) / 2 + 1 = 5 and the width (8 + 3 + 4 - 3) / 2 + 1 = 7.
  // "SAME" aims at in / stride rounded up: input 6 gives 3, which needs (3 - 1) * 2 + 3 - 6 = 1
  // unit, placed at the end. With kernel 1 and stride 3 that sum is 3 + 1 - 6 = -2, and the
  // padding is held at 0. "SAME" also resets dilations to 1, whereas "VALID" zeroes the paddings
  // and keeps the dilations.
  const std::vector<Row> rows = {
      {"two paddings doubled", "conv2d", {1, 3, 8, 9}, {4, 3, 3, 3}, {{1, 1}, {1, 2}, {1, 1}}, "",
       {1, 1, 2, 2}, {1, 1}, {1, 4, 8, 11}},
      {"three paddings doubled", "conv3d", {1, 2, 6, 7, 8}, {4, 2, 3, 3, 3},
       {{1, 1, 1}, {1, 2, 3}, {1, 1, 1}}, "", {1, 1, 2, 2, 3, 3}, {1, 1, 1}, {1, 4, 6, 9, 12}},
      {"four kept", "conv2d", {1, 3, 8, 8}, {4, 3, 3, 3}, {{2, 2}, {1, 2, 3, 4}, {1, 1}}, "",
       {1, 2, 3, 4}, {1, 1}, {1, 4, 5, 7}},
      {"six kept", "conv3d", {2, 1, 4, 4, 4}, {2, 1, 2, 2, 2},
       {{1, 1, 2}, {0, 1, 1, 0, 2, 2}, {1, 1, 1}}, "", {0, 1, 1, 0, 2, 2}, {1, 1, 1},
       {2, 2, 4, 4, 4}},
      {"SAME, input 7", "conv2d", {1, 1, 7, 7}, {2, 1, 3, 3}, {{2, 2}, {0, 0}, {2, 2}}, "SAME",
       {1, 1, 1, 1}, {1, 1}, {1, 2, 4, 4}},
      {"SAME, input 6: odd unit at the end", "conv2d", {1, 1, 6, 6}, {2, 1, 3, 3},
       {{2, 2}, {0, 0}, {1, 1}}, "SAME", {0, 1, 0, 1}, {1, 1}, {1, 2, 3, 3}},
      {"SAME, kernel below stride", "conv2d", {1, 1, 6, 6}, {1, 1, 1, 1},
       {{3, 3}, {2, 2}, {1, 1}}, "SAME", {0, 0, 0, 0}, {1, 1}, {1, 1, 2, 2}},
      {"VALID", "conv2d", {1, 1, 5, 5}, {1, 1, 3, 3}, {{1, 1}, {1, 1}, {2, 2}}, "VALID",
       {0, 0, 0, 0}, {2, 2}, {1, 1, 1, 1}},
      {"lower-case same is explicit", "conv2d", {1, 1, 7, 7}, {2, 1, 3, 3},
       {{2, 2}, {0, 0}, {2, 2}}, "same", {0, 0, 0, 0}, {2, 2}, {1, 2, 2, 2}},
      {"dilations per dimension", "conv2d", {1, 1, 9, 9}, {1, 1, 3, 3}, {{1, 1}, {0, 0}, {2, 3}},
       "", {0, 0, 0, 0}, {2, 3}, {1, 1, 5, 3}},
      {"depthwise", "depthwise_conv2d", {1, 4, 5, 5}, {4, 1, 3, 3}, {{1, 1}, {1, 1}, {1, 1}, 4},
       "", {1, 1, 1, 1}, {1, 1}, {1, 4, 5, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    mw::OpDef op = ConvDesc(row.type, row.g);
    // Rows without an algorithm leave the attribute out altogether, so they also cover a
    // description that never mentions it.
    if (!row.algorithm.empty()) op.SetString("padding_algorithm", row.algorithm);
    OpHarness h(op);
    for (const TensorSpec& t : ConvTensors(row.x, row.w)) h.AddTensor(t);
    // An ASSERT inside the helper returns only from the helper. The wrapper stops this test as
    // well, so that the lines below do not read a record whose attaching or checking failed.
    ASSERT_NO_FATAL_FAILURE(ExpectConvResult<ConvOpZent>(&h, row.out, row.paddings, row.dilations));
    const ConvParam& kernel = h.KernelParam<ConvParam>();
    // Groups and strides must come through as described, even in the "SAME" rows, where paddings
    // and dilations are rewritten.
    EXPECT_EQ(kernel.groups, row.g.groups);
    EXPECT_EQ(kernel.strides, row.g.strides);
  }
}

// Runs the same geometry twice, once with a separate output and once with the input variable
// doubling as output. Kernel 3 with padding 1 and stride 1 keeps the 5x5 extent: 5 + 2 - 3 + 1 =
// 5.
TEST(ConvOp, OutputLod) {
  // A distinct output takes the input's LoD; the input itself keeps its own.
  const ConvGeometry g{{1, 1}, {1, 1}, {1, 1}};
  OpHarness distinct(ConvDesc("conv2d", g));
  distinct.AddTensor({"x", {1, 1, 5, 5}, {{0, 1}}});
  distinct.AddTensor({"w", {2, 1, 3, 3}});
  // The output starts with a LoD of its own, so the final comparison proves that it was replaced
  // and not merely filled in when empty.
  distinct.AddTensor({"y", {}, {{0, 3, 4}}});
  ASSERT_TRUE(distinct.Attach());
  ASSERT_TRUE(distinct.CheckShape());
  distinct.InferShape();
  EXPECT_EQ(distinct.lod("y"), LoD({{0, 1}}));

  // "Output" now names x, so input and output are one tensor, and setting the output's dims and
  // LoD acts on the input itself.
  mw::OpDef op = ConvDesc("conv2d", g);
  op.Output("Output", {"x"});
  OpHarness in_place(op);
  in_place.AddTensor({"x", {1, 1, 5, 5}, {{0, 1}}});
  // A single filter keeps the channel count at 1, so the inferred shape equals the input's and x
  // must come out with unchanged dims.
  in_place.AddTensor({"w", {1, 1, 3, 3}});
  ASSERT_TRUE(in_place.Attach());
  ASSERT_TRUE(in_place.CheckShape());
  in_place.InferShape();
  EXPECT_EQ(in_place.dims("x"), DDim({1, 1, 5, 5}));
  EXPECT_EQ(in_place.lod("x"), LoD({{0, 1}}));
}

// These descriptions attach without trouble, since their strides, paddings and dilations agree
// with one another. Only CheckShape compares them with the tensors' ranks, and it reports a line
// instead of ending the process.
TEST(ConvOp, CheckShapeRejects) {
  const ConvGeometry g2{{1, 1}, {0, 0}, {1, 1}};
  // Each row breaks one rule. The rank 3 row gives the filter rank 3 too, so the two ranks agree.
  // In the last row both ranks are 5, but 5 - 2 strides leaves 3, where exactly 2 dimensions
  // (batch and channel) must have no stride.
  const std::vector<OpCase> cases = {
      {"rank 3", ConvDesc("conv2d", g2), ConvTensors({1, 3, 8}, {4, 3, 3}), {},
       {"in_dims.size() == 4 || in_dims.size() == 5 test error!"}},
      {"ranks differ", ConvDesc("conv2d", g2), ConvTensors({1, 3, 8, 8}, {4, 3, 3, 3, 3}), {},
       {"in_dims.size() == filter_dims.size() check failed!", "4 != 5"}},
      {"two strides for a 5-D input", ConvDesc("conv3d", g2),
       ConvTensors({1, 3, 8, 8, 8}, {4, 3, 3, 3, 3}), {},
       {"in_dims.size() - param_.strides.size() == 2U test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Every accepted "act_type" of the convolution and of the transposed
// convolution, with every activation attribute present.
TEST(ConvOp, FusedActivation) {
  using operators::ActivationParam;
  // What one activation name must produce. The edit function applies to a default record the
  // coefficients that this activation takes from the description; a null edit means that it takes
  // none.
  struct Row {
    const char* act_type;
    ActivationType code;
    // False for names that are tried with conv2d only; the loop skips them for conv2d_transpose.
    bool transpose_accepts;
    bool ConvParam::*flag;  // null: no fuse flag
    void (*edit)(ActivationParam*);
  };
  // The numbers in the edits must match the attributes set in the loop below. Names differ in
  // places: relu_clipped_coef comes from "fuse_brelu_threshold", and the hard_sigmoid pair from
  // "slope" and "offset".
  const std::vector<Row> rows = {
      {"relu", ActivationType::kRelu, true, &ConvParam::fuse_relu, nullptr},
      {"sigmoid", ActivationType::kSigmoid, true, &ConvParam::fuse_sigmoid, nullptr},
      {"tanh", ActivationType::kTanh, true, &ConvParam::fuse_tanh, nullptr},
      {"swish", ActivationType::kSwish, true, &ConvParam::fuse_swish,
       [](ActivationParam* p) { p->swish_scale = 2.5f; }},
      {"abs", ActivationType::kAbs, true, &ConvParam::fuse_abs, nullptr},
      {"relu6", ActivationType::kRelu6, true, nullptr,
       [](ActivationParam* p) { p->relu_clipped_coef = 4.5f; }},
      {"leaky_relu", ActivationType::kLeakyRelu, true, nullptr,
       [](ActivationParam* p) { p->leaky_relu_alpha = 0.125f; }},
      {"hard_swish", ActivationType::kHardSwish, false, nullptr,
       [](ActivationParam* p) {
         p->hard_swish_threshold = 7.f;
         p->hard_swish_scale = 8.f;
         p->hard_swish_offset = 9.f;
       }},
      {"hard_sigmoid", ActivationType::kHardSigmoid, false, nullptr,
       [](ActivationParam* p) {
         p->hard_sigmoid_slope = 0.375f;
         p->hard_sigmoid_offset = 0.625f;
       }},
      {"prelu", ActivationType::kPRelu, false, nullptr,
       [](ActivationParam* p) { p->prelu_mode = "element"; }},
  };
  // The complete list of flags to test for every row, so that a flag set by the wrong activation
  // is noticed too.
  const std::vector<bool ConvParam::*> flags = {&ConvParam::fuse_relu, &ConvParam::fuse_sigmoid,
                                               &ConvParam::fuse_tanh, &ConvParam::fuse_swish,
                                               &ConvParam::fuse_abs};
  for (const char* type : {"conv2d", "conv2d_transpose"}) {
    for (const Row& row : rows) {
      const bool transpose = std::string(type) == "conv2d_transpose";
      if (transpose && !row.transpose_accepts) continue;
      SCOPED_TRACE(std::string(type) + " " + row.act_type);
      mw::OpDef op = ConvDesc(type, {{1, 1}, {0, 0}, {1, 1}});
      op.SetBool("with_act", true).SetString("act_type", row.act_type);
      // Every coefficient is present for every activation, with values meant to stand out. A
      // branch that read an attribute belonging to another activation would therefore change a
      // field that the expected record leaves at its default.
      op.SetFloat("swish_scale", 2.5f).SetFloat("fuse_brelu_threshold", 4.5f);
      op.SetFloat("leaky_relu_alpha", 0.125f).SetFloat("hard_swish_threshold", 7.f);
      op.SetFloat("hard_swish_scale", 8.f).SetFloat("hard_swish_offset", 9.f);
      op.SetFloat("slope", 0.375f).SetFloat("offset", 0.625f).SetString("prelu_mode", "element");
      op.Input("Prelu_alpha", {"alpha"});
      OpHarness h(op);
      for (const TensorSpec& t : ConvTensors({1, 2, 4, 4}, {2, 2, 1, 1})) h.AddTensor(t);
      TensorZent* alpha = h.AddTensor({"alpha", {2}});
      ASSERT_TRUE(h.Attach());
      const ConvParam& p = h.KernelParam<ConvParam>();
      // Starts from the defaults and changes only what this row allows. For leaky_relu that is
      // has_active, active_type and leaky_relu_alpha = 0.125, while swish_scale must keep its
      // default although the description says 2.5.
      ActivationParam expected;
      expected.has_active = true;
      expected.active_type = row.code;
      if (row.edit != nullptr) row.edit(&expected);
      ExpectSameRecord(p.activation_param, expected);
      // At most one flag equals row.flag. Where row.flag is null, as for relu6, no member pointer
      // matches and all five flags must be false.
      for (bool ConvParam::*flag : flags) EXPECT_EQ(p.*flag, flag == row.flag);
      // "Prelu_alpha" is listed and its tensor exists in every run, yet only prelu may bind it.
      EXPECT_EQ(p.activation_param.prelu_alpha,
                row.code == ActivationType::kPRelu ? alpha : nullptr);
    }
  }
}

// "gelu" is fatal once "with_act" is true, so a successful attach shows that the name is not even
// examined. Both ways of switching fusion off are covered: the attribute missing and the attribute
// false.
TEST(ConvOp, ActivationIgnoredWithoutWithAct) {
  for (const char* type : {"conv2d", "conv2d_transpose"}) {
    for (bool present : {false, true}) {
      SCOPED_TRACE(type);
      mw::OpDef op = ConvDesc(type, {{1, 1}, {0, 0}, {1, 1}});
      op.SetString("act_type", "gelu");
      if (present) op.SetBool("with_act", false);
      OpHarness h(op);
      for (const TensorSpec& t : ConvTensors({1, 2, 4, 4}, {2, 2, 1, 1})) h.AddTensor(t);
      ASSERT_TRUE(h.Attach());
      ExpectSameRecord(h.KernelParam<ConvParam>().activation_param,
                       operators::ActivationParam());
    }
  }
}

// "enable_int8" gates the scales; its value does not.
TEST(ConvOp, Int8Scales) {
  // The enable field has three states because a missing attribute and a false one behave
  // differently: missing leaves the scales at 1, empty and 1, while false still reads them and
  // only enable_int8 stays false.
  struct Row {
    const char* label;
    const char* type;
    int enable;  // -1: absent
    bool expect_enable;
    float input_scale;
    std::vector<float> weight_scale;
    float output_scale;
  };
  const std::vector<Row> rows = {
      {"absent", "conv2d", -1, false, 1.f, {}, 1.f},
      {"false", "conv2d", 0, false, 0.5f, {0.25f, 0.75f}, 2.f},
      {"true", "conv2d", 1, true, 0.5f, {0.25f, 0.75f}, 2.f},
      {"true, transposed", "conv2d_transpose", 1, true, 0.5f, {0.25f, 0.75f}, 2.f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    mw::OpDef op = ConvDesc(row.type, {{1, 1}, {0, 0}, {1, 1}});
    // The scales are written for every row, including the one without "enable_int8", whose
    // defaults must survive. The extra 9 shows that only the first input scale is taken, whereas
    // the filter's list is kept whole.
    op.SetFloats("Input0_scale", {0.5f, 9.f}).SetFloats("Filter0_scale", {0.25f, 0.75f});
    op.SetFloats("Output0_scale", {2.f});
    if (row.enable >= 0) op.SetBool("enable_int8", row.enable == 1);
    OpHarness h(op);
    for (const TensorSpec& t : ConvTensors({1, 2, 4, 4}, {2, 2, 1, 1})) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const ConvParam& p = h.KernelParam<ConvParam>();
    EXPECT_EQ(p.enable_int8, row.expect_enable);
    EXPECT_EQ(p.input_scale, row.input_scale);
    EXPECT_EQ(p.weight_scale, row.weight_scale);
    EXPECT_EQ(p.output_scale, row.output_scale);
    EXPECT_EQ(p.bit_length, 8);
  }
}

// The first description lists every optional input with an existing variable and expects each
// pointer bound. The second withholds one condition at a time and expects null.
TEST(ConvOp, OptionalInputsAndTexts) {
  mw::OpDef op = ConvDesc("conv2d", {{1, 1}, {0, 0}, {1, 1}});
  op.Input("Bias", {"b"}).Input("ResidualData", {"r"}).Input("SecondInput", {"s"});
  op.SetString("fuse_elementwise_op_type", "elementwise_add");
  op.SetString("scale_activation_type", "relu");
  OpHarness h(op);
  for (const TensorSpec& t : ConvTensors({1, 2, 4, 4}, {2, 2, 1, 1})) h.AddTensor(t);
  TensorZent* b = h.AddTensor({"b", {2}});
  TensorZent* r = h.AddTensor({"r", {1, 2, 4, 4}});
  TensorZent* s = h.AddTensor({"s", {1, 2, 4, 4}});
  ASSERT_TRUE(h.Attach());
  const ConvParam& p = h.KernelParam<ConvParam>();
  EXPECT_EQ(p.bias, b);
  EXPECT_EQ(p.residual_data, r);
  EXPECT_EQ(p.second_x, s);
  EXPECT_EQ(p.fuse_elementwise_op_type, "elementwise_add");
  EXPECT_EQ(p.scale_activation_type, "relu");
  EXPECT_EQ(p.data_format, "Anylayout");

  // Listed optional inputs whose variables are missing stay unbound, and
  // "SecondInput" is read only with a fused element-wise operation.
  mw::OpDef bare = ConvDesc("conv2d", {{1, 1}, {0, 0}, {1, 1}});
  // The two nulls have different causes: "none" has no variable in the scope, while s does exist
  // and is skipped because "fuse_elementwise_op_type" is not set. "ResidualData" is not listed at
  // all.
  bare.Input("Bias", {"none"}).Input("SecondInput", {"s"});
  OpHarness h2(bare);
  for (const TensorSpec& t : ConvTensors({1, 2, 4, 4}, {2, 2, 1, 1})) h2.AddTensor(t);
  h2.AddTensor({"s", {1, 2, 4, 4}});
  ASSERT_TRUE(h2.Attach());
  EXPECT_EQ(h2.KernelParam<ConvParam>().bias, nullptr);
  EXPECT_EQ(h2.KernelParam<ConvParam>().residual_data, nullptr);
  EXPECT_EQ(h2.KernelParam<ConvParam>().second_x, nullptr);
}

// Three registered types share one class, and all report "conv2d" as their debug name, which is
// why fatal texts for a conv3d description also begin with "conv2d:".
TEST(ConvOp, TypesAndGenericInputBinding) {
  for (const char* type : {"conv2d", "conv3d", "depthwise_conv2d"}) {
    std::shared_ptr<OpZent> op = OpCreatorRegistry::Global().Create(type);
    ASSERT_NE(dynamic_cast<ConvOpZent*>(op.get()), nullptr) << type;
    EXPECT_EQ(op->OpDebugName(), "conv2d");
    EXPECT_TRUE(op->UsesShapeCache());
  }
  OpHarness h(ConvDesc("conv2d", {{1, 1}, {0, 0}, {1, 1}}));
  for (const TensorSpec& t : ConvTensors({1, 2, 4, 4}, {2, 2, 1, 1})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  // This operator has not been attached, so its x can only come from AttachInput, which is handed
  // the description through the general OpDescAPI type and the scope of the harness.
  ConvOpZent fresh("conv2d");
  const OpDescAPI& generic = *h.op()->op_info();
  EXPECT_TRUE(fresh.AttachInput(generic, h.scope()));
  EXPECT_EQ(fresh.param().x, h.tensor("x"));
}

TEST(ConvOpDeathTest, FaultyDescriptions) {
  const std::vector<TensorSpec> t = ConvTensors({1, 2, 8, 8}, {2, 2, 3, 3});
  // A 5-D scope for the conv3d row, so that its three strides suit the tensors and only the
  // paddings are at fault.
  const std::vector<TensorSpec> t3 = ConvTensors({1, 2, 8, 8, 8}, {2, 2, 3, 3, 3});
  mw::OpDef gelu = ConvDesc("conv2d", {{1, 1}, {0, 0}, {1, 1}});
  gelu.SetBool("with_act", true).SetString("act_type", "gelu");
  mw::OpDef upper = ConvDesc("conv2d", {{1, 1}, {0, 0}, {1, 1}});
  upper.SetBool("with_act", true).SetString("act_type", "Relu");
  // Paddings pass two checks. The list's length comes first: one or five values are refused
  // outright. Two or three values are then doubled, and the result is compared with twice the
  // number of strides, so the numbers in the text are those after doubling: two paddings with
  // three strides give 4 against 6, three with two strides give 6 against 4. Six values are kept
  // as they are and fail with the same 6 against 4. In the last three rows the description names a
  // variable that the scope does not hold.
  const std::vector<OpCase> cases = {
      {"five paddings", ConvDesc("conv2d", {{1, 1}, {1, 2, 3, 4, 5}, {1, 1}}), t, {}, {},
       "Paddings size should be the same or twice as the input size."},
      {"one padding", ConvDesc("conv2d", {{1, 1}, {1}, {1, 1}}), t, {}, {},
       "Paddings size should be the same or twice as the input size."},
      {"two paddings, three strides", ConvDesc("conv3d", {{1, 1, 1}, {1, 2}, {1, 1, 1}}), t3,
       {}, {},
       "Check failed: (param.paddings->size() == 2 * param.strides.size()): 4!==6 conv2d: two "
       "paddings per stride are needed"},
      {"three paddings, two strides", ConvDesc("conv2d", {{1, 1}, {1, 2, 3}, {1, 1}}), t, {}, {},
       "Check failed: (param.paddings->size() == 2 * param.strides.size()): 6!==4"},
      {"six paddings, two strides", ConvDesc("conv2d", {{1, 1}, {0, 0, 0, 0, 0, 0}, {1, 1}}), t,
       {}, {}, "6!==4 conv2d: two paddings per stride are needed"},
      {"one dilation, two strides", ConvDesc("conv2d", {{1, 1}, {0, 0}, {1}}), t, {}, {},
       "Check failed: (param.dilations->size() == param.strides.size()): 1!==2 conv2d: one "
       "dilation per stride is needed"},
      {"stride 0", ConvDesc("conv2d", {{1, 0}, {0, 0}, {1, 1}}), t, {}, {},
       "Check failed: (stride > 0): 0!>0 conv2d: every stride must be positive"},
      {"negative stride", ConvDesc("conv2d", {{-2, 1}, {0, 0}, {1, 1}}), t, {}, {},
       "Check failed: (stride > 0): -2!>0"},
      {"groups 0", ConvDesc("conv2d", {{1, 1}, {0, 0}, {1, 1}, 0}), t, {}, {},
       "Check failed: (param.groups > 0): 0!>0 conv2d: groups must be positive"},
      {"unfusable activation", gelu, t, {}, {},
       "The fused conv only supports fuse with relu, leaky relu, hard_swish, while the given "
       "activation type is gelu"},
      {"activation names are case-sensitive", upper, t, {}, {},
       "while the given activation type is Relu"},
      {"no input variable", ConvDesc("conv2d", {{1, 1}, {0, 0}, {1, 1}}),
       {{"w", {2, 2, 3, 3}}, {"y", {}}}, {}, {}, "Check failed: param_.x: "},
      {"no filter variable", ConvDesc("conv2d", {{1, 1}, {0, 0}, {1, 1}}),
       {{"x", {1, 2, 8, 8}}, {"y", {}}}, {}, {}, "Check failed: param_.filter: "},
      {"no output variable", ConvDesc("conv2d", {{1, 1}, {0, 0}, {1, 1}}),
       {{"x", {1, 2, 8, 8}}, {"w", {2, 2, 3, 3}}}, {}, {}, "Check failed: param_.output: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // The generic binding of the input.
  OpHarness h(ConvDesc("conv2d", {{1, 1}, {0, 0}, {1, 1}}));
  for (const TensorSpec& s : t) h.AddTensor(s);
  ASSERT_TRUE(h.Attach());
  // The description still names x, but this scope has no variables, so the lookup finds nothing
  // and the binding must be fatal rather than leave a null input.
  Scope empty;
  ConvOpZent fresh("conv2d");
  // The statement runs in a child process, so its failure ends neither this test nor changes the
  // operator here.
  EXPECT_DEATH(fresh.AttachInput(static_cast<const OpDescAPI&>(*h.op()->op_info()), &empty),
               LiteralPattern("Check failed: param_.x: "));
}

}  // namespace
}  // namespace test
}  // namespace zent
}  // namespace morvik
