// deformable_conv: output shapes, the record with its embedded convolution
// settings and fused activation, the soft shape checks, the shape cache and
// the fatal descriptions; mean: its one-element output and a missing
// variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/deformable_conv_op.h"
#include "operators/params/deformable_conv.h"
#include "operators/params/reduce.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::DeformableConvParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Braced initialisers fill the members in this order, and trailing ones left out keep their
// defaults. Those defaults preserve the extent under a 3x3 window: 32 + 2 - 3 + 1 = 32.
struct Geometry {
  std::vector<int32_t> strides{1, 1}, paddings{1, 1}, dilations{1, 1};
  int groups = 1;
  int deformable_groups = 1;
};

// Sets no activation, bias or data format, so tests that need one add it to the returned
// description, and the others see the defaults.
mw::OpDef Deformable(const Geometry& g = {}) {
  return MakeOp("deformable_conv")
      .Input("Input", {"x"})
      .Input("Filter", {"w"})
      .Input("Mask", {"m"})
      .Input("Offset", {"off"})
      .Output("Output", {"y"})
      .SetInts("strides", g.strides)
      .SetInts("paddings", g.paddings)
      .SetInts("dilations", g.dilations)
      .SetInt("groups", g.groups)
      .SetInt("deformable_groups", g.deformable_groups)
      .SetInt("im2col_step", 1);
}

// Only Input carries a LoD, so a LoD found on the output must have come from there. The order
// matters: FaultyDescriptions removes Offset by its position, index 3. One-element Mask and Offset
// tensors are enough for the shape tests.
std::vector<TensorSpec> Tensors(std::vector<int64_t> x, std::vector<int64_t> w) {
  return {{"x", std::move(x), {{0, 1}}}, {"w", std::move(w)}, {"m", {1}}, {"off", {1}}, {"y", {}}};
}

TEST(DeformableConvOp, OutputShapes) {
  const auto t = Tensors({1, 8, 32, 32}, {16, 8, 3, 3});
  // An extent is (in + 2 x padding - window) / stride + 1, rounded down, with window = dilation x
  // (kernel - 1) + 1. Stride 2 gives 31 / 2 + 1 = 16, and dilation 2 widens the window to 5,
  // offset by padding 2. Of four paddings the first is used on both sides of the rows and the
  // second on both sides of the columns: 32 + 4 - 3 + 1 = 34. The last case gives 8 / 3 + 1 = 3
  // rows and (9 + 2 - 5) / 1 + 1 = 7 columns.
  const std::vector<OpCase> cases = {
      {"stride 1", Deformable(), t, {{"y", {1, 16, 32, 32}, {{0, 1}}}}},
      {"stride 2", Deformable({{2, 2}, {1, 1}, {1, 1}}), t, {{"y", {1, 16, 16, 16}, {{0, 1}}}}},
      {"dilation 2, padding 2",
       Deformable({{1, 1}, {2, 2}, {2, 2}}),
       t,
       {{"y", {1, 16, 32, 32}, {{0, 1}}}}},
      {"four paddings: rows 1, columns 2",
       Deformable({{1, 1}, {1, 2, 3, 4}, {1, 1}}),
       t,
       {{"y", {1, 16, 32, 34}, {{0, 1}}}}},
      {"2x3 window, stride 3 by 1",
       Deformable({{3, 1}, {0, 1}, {1, 2}}),
       Tensors({2, 4, 10, 9}, {6, 4, 2, 3}),
       {{"y", {2, 6, 3, 7}, {{0, 1}}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(DeformableConvOp, RecordWithRequiredAttributesOnly) {
  // Each list holds two different values, so a swapped dimension or a mixed-up attribute shows in
  // the record.
  OpHarness h(Deformable({{2, 1}, {1, 2}, {1, 3}, 1, 1}));
  for (const TensorSpec& t : Tensors({1, 8, 9, 9}, {16, 8, 3, 3})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(h.op()->OpDebugName(), "DeformableConv2d");
  EXPECT_TRUE(h.op()->UsesShapeCache());
  const DeformableConvParam& p = h.KernelParam<DeformableConvParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.offset, h.tensor("off"));
  EXPECT_EQ(p.mask, h.tensor("m"));
  EXPECT_EQ(p.output, h.tensor("y"));
  EXPECT_EQ(p.deformable_groups, 1);
  EXPECT_EQ(p.im2col_step, 1);
  EXPECT_EQ(p.data_format, "Anylayout");
  const operators::ConvParam& c = p.conv_param;
  // The outer record holds the input and output; in the embedded convolution settings these two
  // stay null, and only the filter and an optional bias are filled in.
  EXPECT_EQ(c.x, nullptr);
  EXPECT_EQ(c.output, nullptr);
  EXPECT_EQ(c.filter, h.tensor("w"));
  EXPECT_EQ(c.bias, nullptr);
  EXPECT_EQ(c.strides, (std::vector<int32_t>{2, 1}));
  // The paddings keep their two entries here, unlike the transposed convolution's, which are
  // widened to four.
  EXPECT_EQ(*c.paddings, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(*c.dilations, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(c.groups, 1);
  EXPECT_FALSE(c.fuse_relu);
  EXPECT_FALSE(c.activation_param.has_active);
  // The kernel's copy shares the paddings and dilations.
  const auto* op = dynamic_cast<const operators::DeformableConvOpZent*>(h.op());
  ASSERT_NE(op, nullptr);
  const DeformableConvParam& op_param = op->param();
  // Comparing the raw pointers tests identity: separate vectors with equal contents would fail.
  // Because of the sharing, a change the operator makes to the values is also seen through the
  // kernel's record.
  EXPECT_EQ(c.paddings.get(), op_param.conv_param.paddings.get());
  EXPECT_EQ(c.dilations.get(), op_param.conv_param.dilations.get());
}

TEST(DeformableConvOp, BiasAndFusedActivations) {
  struct Row {
    const char* act_type;
    ActivationType type;
    bool fuse_relu;
    // Values expected in the record: clip stays at 6 unless the type is relu6, and alpha stays at
    // 0 unless it is leaky_relu.
    float clip, alpha;
  };
  const std::vector<Row> rows = {
      {"relu", ActivationType::kRelu, true, 6.f, 0.f},
      {"relu6", ActivationType::kRelu6, false, 4.5f, 0.f},
      {"leaky_relu", ActivationType::kLeakyRelu, false, 6.f, 0.25f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.act_type);
    // Every description sets both the threshold and the alpha, whatever its activation, so a value
    // taken over for the wrong type would differ from the expected default.
    mw::OpDef desc = Deformable();
    desc.Input("Bias", {"b"})
        .SetBool("with_act", true)
        .SetString("act_type", row.act_type)
        .SetFloat("fuse_brelu_threshold", 4.5f)
        .SetFloat("leaky_relu_alpha", 0.25f);
    OpHarness h(desc);
    for (const TensorSpec& t : Tensors({1, 8, 9, 9}, {16, 8, 3, 3})) h.AddTensor(t);
    h.AddTensor({"b", {16}});
    ASSERT_TRUE(h.Attach());
    const operators::ConvParam& c = h.KernelParam<DeformableConvParam>().conv_param;
    EXPECT_EQ(c.bias, h.tensor("b"));
    EXPECT_TRUE(c.activation_param.has_active);
    EXPECT_EQ(c.activation_param.active_type, row.type);
    // Pins the numeric values of the enumerators, 1, 2 and 4, so renumbering the enum fails here
    // even if the names still match.
    EXPECT_EQ(static_cast<int>(c.activation_param.active_type),
              row.type == ActivationType::kRelu    ? 1
              : row.type == ActivationType::kRelu6 ? 2
                                                   : 4);
    // Only plain relu sets this older-style flag; relu6 and leaky_relu are visible through the
    // activation record alone.
    EXPECT_EQ(c.fuse_relu, row.fuse_relu);
    EXPECT_EQ(c.activation_param.relu_clipped_coef, row.clip);
    EXPECT_EQ(c.activation_param.leaky_relu_alpha, row.alpha);
  }
  // "with_act" false: "act_type" is not read.
  mw::OpDef off = Deformable();
  // With "with_act" true this type is fatal, as FaultyDescriptions shows, so a successful Attach
  // proves that it was skipped.
  off.SetBool("with_act", false).SetString("act_type", "sigmoid");
  OpHarness h(off);
  for (const TensorSpec& t : Tensors({1, 8, 9, 9}, {16, 8, 3, 3})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  EXPECT_FALSE(h.KernelParam<DeformableConvParam>().conv_param.activation_param.has_active);
}

TEST(DeformableConvOp, SoftShapeChecks) {
  // All three lists grow together, which keeps one padding and one dilation per stride. What
  // remains wrong is the stride count against the rank: 4 - 3 = 1 instead of 2.
  Geometry three_strides;
  three_strides.strides = {1, 1, 1};
  three_strides.paddings = {1, 1, 1};
  three_strides.dilations = {1, 1, 1};
  // The group cases keep the filter's second extent at 8 / 2 = 4, so that just the tested relation
  // is broken: 15 filters leave a remainder of 1 in 2 groups, and 2 groups do not equal 1
  // deformable group.
  const std::vector<OpCase> cases = {
      {"3-D input",
       Deformable(),
       Tensors({8, 32, 32}, {16, 8, 3, 3}),
       {},
       {"in_dims.size() == 4 test error!"}},
      {"3-D filter",
       Deformable(),
       Tensors({1, 8, 32, 32}, {16, 8, 3}),
       {},
       {"in_dims.size() == filter_dims.size() check failed!", "4 != 3"}},
      {"three strides",
       Deformable(three_strides),
       Tensors({1, 8, 32, 32}, {16, 8, 3, 3}),
       {},
       {"in_dims.size() - param_.conv_param.strides.size() == 2U test error!"}},
      {"15 filters in 2 groups",
       Deformable({{1, 1}, {1, 1}, {1, 1}, 2, 2}),
       Tensors({1, 8, 32, 32}, {15, 4, 3, 3}),
       {},
       {"filter_dims[0] % param_.conv_param.groups == 0 check failed!", "1 != 0"}},
      {"groups 2, deformable groups 1",
       Deformable({{1, 1}, {1, 1}, {1, 1}, 2, 1}),
       Tensors({1, 8, 32, 32}, {16, 4, 3, 3}),
       {},
       {"param_.conv_param.groups == param_.deformable_groups check failed!", "2 != 1"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(DeformableConvOp, ShapeCacheWatchesInput) {
  OpHarness h(Deformable());
  for (const TensorSpec& t : Tensors({1, 8, 32, 32}, {16, 8, 3, 3})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({1, 16, 32, 32}));
  // Filter is not watched: unchanged Input dims reuse the cached Output dims.
  h.tensor("w")->Resize({4, 8, 5, 5});
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({1, 16, 32, 32}));
  // A changed Input forces a new computation, which now picks up the filter resized above: 4
  // filters and 32 + 2 - 5 + 1 = 30 per side. A filter change thus takes effect only together with
  // a change of Input dims.
  h.tensor("x")->Resize({2, 8, 32, 32});
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({2, 4, 30, 30}));
}

TEST(DeformableConvOpDeathTest, FaultyDescriptions) {
  const auto t = Tensors({1, 8, 32, 32}, {16, 8, 3, 3});
  mw::OpDef sigmoid = Deformable();
  sigmoid.SetBool("with_act", true).SetString("act_type", "sigmoid");
  mw::OpDef no_input = Deformable();
  // The slot exists but lists no name, which is a different failure from naming a variable that
  // was never added, as missing_bias does below.
  no_input.Input("Input", {});
  mw::OpDef missing_bias = Deformable();
  missing_bias.Input("Bias", {"no_bias"});
  std::vector<TensorSpec> no_offset = t;
  no_offset.erase(no_offset.begin() + 3);
  // Both group counts are 0 in the second case, so they still agree and the positivity check is
  // what fails. The wide window gives 2 - 3 + 1 = 0, the first extent that is refused. Bias may be
  // absent, but once it is named its variable must exist.
  const std::vector<OpCase> cases = {
      {"act_type sigmoid",
       sigmoid,
       t,
       {},
       {},
       "Check failed: false: The fused DeformableConv only supports fuse with reluand leaky relu"},
      {"groups 0",
       Deformable({{1, 1}, {1, 1}, {1, 1}, 0, 0}),
       t,
       {},
       {},
       "deformable_conv: groups must be positive"},
      {"stride 0",
       Deformable({{1, 0}, {1, 1}, {1, 1}}),
       t,
       {},
       {},
       "deformable_conv: every stride must be positive"},
      {"one padding",
       Deformable({{1, 1}, {1}, {1, 1}}),
       t,
       {},
       {},
       "deformable_conv: one padding per stride is needed"},
      {"one dilation",
       Deformable({{1, 1}, {1, 1}, {1}}),
       t,
       {},
       {},
       "deformable_conv: one dilation per stride is needed"},
      {"window wider than the padded input",
       Deformable({{1, 1}, {0, 0}, {1, 1}}),
       Tensors({1, 8, 2, 2}, {16, 8, 3, 3}),
       {},
       {},
       "deformable_conv: the output extent 0 is not positive or does not fit 32 bits"},
      {"Input listing no name", no_input, t, {}, {}, "deformable_conv lists no variable for Input"},
      {"missing Offset",
       Deformable(),
       no_offset,
       {},
       {},
       "Check failed: var: No var found for off"},
      {"Bias naming no variable",
       missing_bias,
       t,
       {},
       {},
       "Check failed: Bias: No var found for no_bias"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(MeanOp, OneElement) {
  const mw::OpDef mean = MakeOp("mean").Input("X", {"x"}).Output("Out", {"y"});
  // The output is {1} whatever the rank, and even an input without elements is accepted.
  const std::vector<OpCase> cases = {
      {"3-D", mean, {{"x", {2, 3, 4}}, {"y", {}}}, {{"y", {1}}}},
      {"empty", mean, {{"x", {0, 5}}, {"y", {}}}, {{"y", {1}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(mean);
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(h.op()->OpDebugName(), "mean");
  EXPECT_FALSE(h.op()->UsesShapeCache());
  EXPECT_EQ(h.KernelParam<operators::MeanParam>().X, h.tensor("x"));
  EXPECT_EQ(h.KernelParam<operators::MeanParam>().Out, h.tensor("y"));
}

TEST(MeanOpDeathTest, MissingVariable) {
  const mw::OpDef mean = MakeOp("mean").Input("X", {"x"}).Output("Out", {"y"});
  // Each case leaves out one variable and supplies the other, and the message gives the variable's
  // name, x or y, not the slot's name.
  const std::vector<OpCase> cases = {
      {"no X", mean, {{"y", {}}}, {}, {}, "Check failed: var: No var found for x"},
      {"no Out", mean, {{"x", {2}}}, {}, {}, "Check failed: var: No var found for y"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
