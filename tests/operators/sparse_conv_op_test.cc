// sparse_conv2d and search_group_padding: bindings, the fused activation,
// the padding rule, the int8 scales and the inferred shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/search_group_padding.h"
#include "operators/params/sparse_conv.h"
#include "operators/sparse_conv_op.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace test {
namespace {

using operators::SparseConvParam;

mw::OpDef Sparse(const std::vector<int32_t>& strides = {1, 1},
                 const std::vector<int32_t>& paddings = {0, 0}) {
  return MakeOp("sparse_conv2d")
      .Input("Input", {"x"})
      .Input("NonZeroWeights", {"w"})
      .Input("OcNonZeros", {"n"})
      .Input("Diffs", {"d"})
      .Output("Output", {"y"})
      .SetInts("strides", strides)
      .SetInts("paddings", paddings)
      .SetInt("groups", 1)
      .SetInts("dilations", {1, 1});
}

std::vector<TensorSpec> SparseTensors(std::vector<int64_t> x = {1, 32, 56, 56}, int64_t oc = 64) {
  return {{"x", std::move(x)}, {"w", {16}}, {"n", {oc}}, {"d", {16}}, {"y", {}}};
}

TEST(SparseConvOp, RequiredAttributesOnlyFillTheRecord) {
  OpHarness h(Sparse());
  for (const TensorSpec& t : SparseTensors()) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const SparseConvParam& p = h.KernelParam<SparseConvParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.nonzero_weights, h.tensor("w"));
  EXPECT_EQ(p.oc_nonzeros, h.tensor("n"));
  EXPECT_EQ(p.diffs, h.tensor("d"));
  EXPECT_EQ(p.output, h.tensor("y"));
  EXPECT_EQ(p.bias, nullptr);
  EXPECT_EQ(p.first_ic, 0);
  EXPECT_EQ(p.flag_semi, 0);
  EXPECT_EQ(p.strides, std::vector<int32_t>({1, 1}));
  EXPECT_EQ(*p.paddings, std::vector<int32_t>({0, 0, 0, 0}));
  EXPECT_EQ(p.groups, 1);
  EXPECT_EQ(*p.dilations, std::vector<int32_t>({1, 1}));
  EXPECT_FALSE(p.fuse_relu);
  EXPECT_FALSE(p.fused_activation.has_active);
  EXPECT_EQ(p.fused_activation.active_type, ActivationType::kIdentity);
  EXPECT_FALSE(p.enable_int8);
  EXPECT_EQ(p.input_scale, 1.f);
  EXPECT_TRUE(p.weight_scale.empty());
  EXPECT_EQ(p.output_scale, 1.f);
  EXPECT_EQ(p.bit_length, 8);
}

TEST(SparseConvOp, OptionalInputsAndAttributes) {
  mw::OpDef op = Sparse();
  op.Input("Bias", {"b"}).SetInt("first_ic", 3).SetInt("flag_semi", 1);
  op.SetBool("with_act", true).SetString("act_type", "relu");
  op.SetBool("enable_int8", false).SetFloats("Input0_scale", {0.5f, 9.f});
  op.SetFloats("Filter0_scale", {0.25f, 0.75f}).SetFloats("Output0_scale", {2.f});
  OpHarness h(op);
  for (const TensorSpec& t : SparseTensors()) h.AddTensor(t);
  h.AddTensor({"b", {64}});
  ASSERT_TRUE(h.Attach());
  const SparseConvParam& p = h.KernelParam<SparseConvParam>();
  EXPECT_EQ(p.bias, h.tensor("b"));
  EXPECT_EQ(p.first_ic, 3);
  EXPECT_EQ(p.flag_semi, 1);
  EXPECT_TRUE(p.fuse_relu);
  EXPECT_TRUE(p.fused_activation.has_active);
  EXPECT_EQ(p.fused_activation.active_type, ActivationType::kRelu);
  // "enable_int8" false still reads the scales.
  EXPECT_FALSE(p.enable_int8);
  EXPECT_EQ(p.input_scale, 0.5f);
  EXPECT_EQ(p.weight_scale, std::vector<float>({0.25f, 0.75f}));
  EXPECT_EQ(p.output_scale, 2.f);
}

TEST(SparseConvOp, FusedActivations) {
  struct Row {
    const char* act;
    std::function<void(mw::OpDef&)> attrs;
    std::function<void(const SparseConvParam&)> expect;
  };
  const std::vector<Row> rows = {
      {"relu6", [](mw::OpDef& op) { op.SetFloat("fuse_brelu_threshold", 4.f); },
       [](const SparseConvParam& p) {
         EXPECT_FALSE(p.fuse_relu);
         EXPECT_EQ(p.fused_activation.active_type, ActivationType::kRelu6);
         EXPECT_EQ(p.fused_activation.relu_clipped_coef, 4.f);
       }},
      {"leaky_relu", [](mw::OpDef& op) { op.SetFloat("leaky_relu_alpha", 0.125f); },
       [](const SparseConvParam& p) {
         EXPECT_EQ(p.fused_activation.active_type, ActivationType::kLeakyRelu);
         EXPECT_EQ(p.fused_activation.leaky_relu_alpha, 0.125f);
       }},
      {"hard_swish",
       [](mw::OpDef& op) {
         op.SetFloat("hard_swish_threshold", 5.f).SetFloat("hard_swish_scale", 4.f);
         op.SetFloat("hard_swish_offset", 2.f);
       },
       [](const SparseConvParam& p) {
         EXPECT_EQ(p.fused_activation.active_type, ActivationType::kHardSwish);
         EXPECT_EQ(p.fused_activation.hard_swish_threshold, 5.f);
         EXPECT_EQ(p.fused_activation.hard_swish_scale, 4.f);
         EXPECT_EQ(p.fused_activation.hard_swish_offset, 2.f);
       }},
      {"hard_sigmoid", [](mw::OpDef& op) { op.SetFloat("slope", 0.5f).SetFloat("offset", 0.25f); },
       [](const SparseConvParam& p) {
         EXPECT_EQ(p.fused_activation.active_type, ActivationType::kHardSigmoid);
         EXPECT_EQ(p.fused_activation.hard_sigmoid_slope, 0.5f);
         EXPECT_EQ(p.fused_activation.hard_sigmoid_offset, 0.25f);
       }},
      {"prelu",
       [](mw::OpDef& op) { op.SetString("prelu_mode", "all").Input("Prelu_alpha", {"a"}); },
       [](const SparseConvParam& p) {
         EXPECT_EQ(p.fused_activation.active_type, ActivationType::kPRelu);
         EXPECT_EQ(p.fused_activation.prelu_mode, "all");
         EXPECT_NE(p.fused_activation.prelu_alpha, nullptr);
       }},
  };
  for (const Row& r : rows) {
    mw::OpDef op = Sparse();
    op.SetBool("with_act", true).SetString("act_type", r.act);
    r.attrs(op);
    OpHarness h(op);
    for (const TensorSpec& t : SparseTensors()) h.AddTensor(t);
    h.AddTensor({"a", {1}});
    ASSERT_TRUE(h.Attach()) << r.act;
    const SparseConvParam& p = h.KernelParam<SparseConvParam>();
    EXPECT_TRUE(p.fused_activation.has_active) << r.act;
    r.expect(p);
  }
}

TEST(SparseConvOp, Shapes) {
  const std::vector<OpCase> cases = {
      {"stride 1", Sparse(), SparseTensors(), {{"y", {1, 64, 56, 56}}}},
      {"stride 2", Sparse({2, 2}), SparseTensors(), {{"y", {1, 64, 28, 28}}}},
      {"two paddings", Sparse({1, 1}, {1, 2}), SparseTensors({2, 3, 5, 5}, 4),
       {{"y", {2, 4, 7, 9}}}},
      {"four paddings", Sparse({1, 1}, {0, 1, 0, 1}), SparseTensors({1, 3, 5, 5}, 4),
       {{"y", {1, 4, 6, 6}}}},
      {"3-dim input", Sparse(), SparseTensors({1, 3, 5}, 4), {}, {"param_.x->dims().size() == 4U test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(Sparse({1, 1}, {1, 2}));
  for (const TensorSpec& t : SparseTensors()) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(*h.KernelParam<SparseConvParam>().paddings, std::vector<int32_t>({1, 1, 2, 2}));
}

TEST(SparseConvOpDeathTest, MalformedDescriptions) {
  mw::OpDef sigmoid = Sparse();
  sigmoid.SetBool("with_act", true).SetString("act_type", "sigmoid");
  mw::OpDef prelu = Sparse();
  prelu.SetBool("with_act", true).SetString("act_type", "prelu").SetString("prelu_mode", "all");
  prelu.Input("Prelu_alpha", {"missing"});
  mw::OpDef no_diffs = Sparse();
  no_diffs.Input("Diffs", {"nothing"});
  const std::vector<OpCase> cases = {
      {"three paddings", Sparse({1, 1}, {1, 1, 1}), SparseTensors(), {}, {},
       "Paddings size should be the same or twice as the input size."},
      {"unsupported activation", sigmoid, SparseTensors(), {}, {},
       "The fused conv only supports fuse with relu, leaky relu, relu6, while the given "
       "activation type is sigmoid"},
      {"missing Prelu_alpha", prelu, SparseTensors(), {}, {}, "No var found for missing"},
      {"missing Diffs variable", no_diffs, SparseTensors(), {}, {}, "No var found for nothing"},
      {"one stride", Sparse({1}), SparseTensors(), {}, {}, "strides must hold two values"},
      {"zero stride", Sparse({0, 1}), SparseTensors(), {}, {}, "every stride must be positive"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

mw::OpDef GroupPadding() {
  return MakeOp("search_group_padding")
      .Input("X", {"x"})
      .Output("Out_emb_padding", {"e"})
      .Output("Out_new", {"o"})
      .Output("Out_padding", {"p"})
      .SetInt("pad_id", 0);
}

std::vector<TensorSpec> GroupTensors(std::vector<int64_t> dims, LoD lod) {
  return {{"x", std::move(dims), std::move(lod)}, {"e", {}}, {"o", {}}, {"p", {}}};
}

TEST(SearchGroupPaddingOpDeathTest, ChecksAndShapes) {
  const std::vector<OpCase> cases = {
      {"7 rows", GroupPadding(), GroupTensors({7, 16}, {{0, 3, 7}}),
       {{"e", {-1, 16}}, {"o", {7, 1}}, {"p", {-1, 1}}}},
      {"rank 3", GroupPadding(), GroupTensors({7, 16, 1}, {{0, 3, 7}}), {}, {},
       "Check failed: (param_.x->dims().size() == 2): 3!==2 The rank of X(Input) should be 2."},
      {"no LoD", GroupPadding(), GroupTensors({7, 16}, {}), {}, {},
       "Input Tensor of X does not contain LoD information."},
      {"one offset", GroupPadding(), GroupTensors({7, 16}, {{7}}), {}, {},
       "The Input(X)'s lod info is corrupted."},
      {"rows mismatch", GroupPadding(), GroupTensors({7, 16}, {{0, 3, 6}}), {}, {},
       "Check failed: (param_.x->dims()[0] == static_cast<int64_t>(param_.x->lod()[0].back())): "
       "7!==6 The Input(X)'s lod info mismatches the actual tensor shape."},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(GroupPadding());
  for (const TensorSpec& t : GroupTensors({7, 16}, {{0, 3, 7}})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(h.KernelParam<operators::SearchGroupPaddingParam>().pad_id, 0);
}

}  // namespace
}  // namespace test
}  // namespace zent
}  // namespace morvik
