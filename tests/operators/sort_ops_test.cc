// argsort, flip, index_select, reverse, top_k and top_k_v2: records as
// attached, output shapes and LoDs, axis normalisation, and the soft and
// fatal texts of their checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/index_select_op.h"
#include "operators/params/sort.h"
#include "operators/topk_v2_op.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

const TensorSpec kOut{"y", {}};
const TensorSpec kIdx{"i", {}};

mw::OpDef Argsort() {
  return MakeOp("argsort").Input("X", {"x"}).Output("Out", {"y"}).Output("Indices", {"i"});
}

TEST(ArgsortOp, RecordShapesAndAxisBounds) {
  OpHarness h(Argsort());
  h.AddTensor({"x", {2, 5}});
  h.AddTensor(kOut);
  h.AddTensor(kIdx);
  ASSERT_TRUE(h.Attach());
  const operators::ArgsortParam& p = h.KernelParam<operators::ArgsortParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Out, h.tensor("y"));
  EXPECT_EQ(p.Indices, h.tensor("i"));
  EXPECT_EQ(p.axis, -1);
  EXPECT_FALSE(p.descending);
  EXPECT_EQ(h.op()->OpDebugName(), "argsort");

  const TensorSpec x3{"x", {2, 3, 4}};
  const std::vector<OpCase> cases = {
      {"LoD", Argsort().SetBool("descending", true), {{"x", {2, 5}, {{0, 1, 2}}}, kOut, kIdx},
       {{"y", {2, 5}, {{0, 1, 2}}}, {"i", {2, 5}, {{0, 1, 2}}}}},
      {"axis -3", Argsort().SetInt("axis", -3), {x3, kOut, kIdx}, {{"y", {2, 3, 4}}, {"i", {2, 3, 4}}}},
      {"axis 2", Argsort().SetInt("axis", 2), {x3, kOut, kIdx}, {{"y", {2, 3, 4}}, {"i", {2, 3, 4}}}},
      {"axis 3", Argsort().SetInt("axis", 3), {x3, kOut, kIdx}, {}, {},
       "Check failed: (axis < num_dims): 3!<3 axis'(3) must be less than num_dims(3)."},
      {"axis -4", Argsort().SetInt("axis", -4), {x3, kOut, kIdx}, {}, {},
       "Check failed: (axis >= -num_dims): -4!>=-3 axis'(-4) must be greater than or equal to - "
       "num_dims(-3)."},
      {"no Indices", Argsort(), {x3, kOut}, {}, {}, "Check failed: param_.Indices"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

mw::OpDef Flip(std::vector<int32_t> axis) {
  return MakeOp("flip").Input("X", {"x"}).Output("Out", {"y"}).SetInts("axis", std::move(axis));
}

TEST(FlipOp, ShapesAndTheOrderOfItsChecks) {
  const TensorSpec x{"x", {2, 3}};
  const std::string shape = ",  X's axes = 2, X's shape = [{2,3}]";
  const std::vector<OpCase> cases = {
      {"axis -1", Flip({-1}), {x, kOut}, {{"y", {2, 3}}}},
      {"empty axis list", Flip({}), {x, kOut}, {}, {}, "flip has an empty axis list"},
      {"[0, 0]", Flip({0, 0}), {x, kOut}, {}, {},
       "Check failed: (flip_dims.size() == flip_dims_size): 1!==2 axes has duplicates, original "
       "flip axes size=2, but unique flip axes size=1."},
      {"[0, 1, 0]", Flip({0, 1, 0}), {x, kOut}, {}, {},
       "2!==3 axes has duplicates, original flip axes size=3, but unique flip axes size=2."},
      {"[2]: the smallest first", Flip({2}), {x, kOut}, {}, {},
       "Check failed: (*min_max_d.first < static_cast<int32_t>(x_dims.size())): 2!<2 min(axes) "
       "should be less than the input tensor X's axes of FlipOp. But received min(axes) = 2" +
           shape},
      {"[0, 2]", Flip({0, 2}), {x, kOut}, {}, {},
       "Check failed: (*min_max_d.second < static_cast<int32_t>(x_dims.size())): 2!<2 "},
      {"[-3]", Flip({-3}), {x, kOut}, {}, {},
       "Check failed: (*min_max_d.first >= static_cast<int32_t>(x_dims.size() * -1)): -3!>=-2 "
       "min(axes) should be greater than the input tensor X's axes of FlipOp times -1. But "
       "received min(axes) = -3" + shape},
      {"[1, -3]", Flip({1, -3}), {x, kOut}, {}, {},
       "Check failed: (*min_max_d.first >= static_cast<int32_t>(x_dims.size() * -1)): -3!>=-2"},
      {"-1 and 1 differ as written", Flip({-1, 1}), {x, kOut}, {{"y", {2, 3}}}},
      {"no X variable", Flip({0}), {kOut}, {}, {}, "Check failed: x_var: "},
      {"no Out variable", Flip({0}), {x}, {}, {}, "Check failed: output_var: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  OpHarness h(Flip({1}));
  h.AddTensor({"x", {2, 3}, {{0, 2}}, {}, PrecisionType::kInt64});
  h.AddTensor(kOut);
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(h.KernelParam<operators::FlipParam>().axis, std::vector<int>({1}));
  EXPECT_EQ(h.KernelParam<operators::FlipParam>().X, h.tensor("x"));
  ASSERT_TRUE(h.op()->InferType());
  EXPECT_EQ(h.tensor("y")->precision(), PrecisionType::kInt64);
  h.InferShape();
  EXPECT_TRUE(h.lod("y").empty()) << "Out's LoD is left alone";
}

mw::OpDef IndexSelect() {
  return MakeOp("index_select").Input("X", {"x"}).Input("Index", {"n"}).Output("Out", {"y"});
}

TEST(IndexSelectOp, DimNormalisedForTheShapeAndIndexChecked) {
  const TensorSpec x{"x", {4, 5, 6}};
  const TensorSpec n{"n", {2}, {}, {}, PrecisionType::kInt64};
  OpHarness h(IndexSelect().SetInt("dim", -1));
  for (const TensorSpec& t : {x, n, kOut}) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const operators::Index_selectParam& kp = h.KernelParam<operators::Index_selectParam>();
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({4, 5, 2}));
  EXPECT_EQ(static_cast<const operators::Index_selectOpZent*>(h.op())->param().dim, -1)
      << "the record keeps the attribute";
  EXPECT_EQ(kp.dim, -1) << "and so does the kernel's copy";
  EXPECT_EQ(kp.X, h.tensor("x"));
  EXPECT_EQ(kp.Index, h.tensor("n"));
  EXPECT_EQ(kp.Out, h.tensor("y"));

  const std::vector<OpCase> cases = {
      {"default dim 0", IndexSelect(), {x, n, kOut}, {{"y", {2, 5, 6}}}},
      {"dim 1", IndexSelect().SetInt("dim", 1), {x, {"n", {3}}, kOut}, {{"y", {4, 3, 6}}}},
      {"dim -4",
       IndexSelect().SetInt("dim", -4),
       {x, n, kOut},
       {},
       {"param_.dim >= static_cast<int>(-(param_.X)->dims().size()) test error!"}},
      {"dim 3",
       IndexSelect().SetInt("dim", 3),
       {x, n, kOut},
       {},
       {"param_.dim < static_cast<int>((param_.X)->dims().size()) test error!"}},
      {"no Out", IndexSelect(), {x, n}, {}, {"param_.Out test error!"}},
      {"rank-0 Index", IndexSelect(), {x, {"n", {}}, kOut}, {}, {}, "\"Index\" has rank 0"},
      // The count is the first extent.
      {"Index [2, 1]", IndexSelect(), {x, {"n", {2, 1}}, kOut}, {{"y", {2, 5, 6}}}},
      {"missing Index", IndexSelect(), {x, kOut}, {}, {}, "index_select lists no Index tensor"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

mw::OpDef Reverse(std::vector<int32_t> axis) {
  return MakeOp("reverse").Input("X", {"x"}).Output("Out", {"y"}).SetInts("axis", std::move(axis));
}

TEST(ReverseOp, TensorsArraysAndAxisChecks) {
  const TensorSpec x{"x", {2, 3}};
  const std::vector<OpCase> cases = {
      {"tensor", Reverse({0, -1}), {x, kOut}, {{"y", {2, 3}}}},
      {"axis 2 of rank 2", Reverse({0, 2}), {x, kOut}, {}, {},
       "Check failed: (axis < static_cast<int>((param_.X)->dims().size()))"},
      {"axis -3 of rank 2", Reverse({-3}), {x, kOut}, {}, {},
       "Check failed: (axis >= static_cast<int>(-(param_.X)->dims().size()))"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  OpHarness h(Reverse({5}));
  TensorArray* in = h.AddTensorArray("x", {{"a", {2, 3}}, {"b", {4}}});
  TensorArray* out = h.AddTensorArray("y");
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape()) << "no axis checks for an array";
  h.InferShape();
  ASSERT_EQ(out->size(), 2u);
  EXPECT_EQ((*out)[0].dims(), (*in)[0].dims());
  EXPECT_EQ((*out)[1].dims(), (*in)[1].dims());
  const operators::ReverseParam& p = h.KernelParam<operators::ReverseParam>();
  EXPECT_EQ(p.X, nullptr);
  EXPECT_EQ(p.X_array, in);
  EXPECT_EQ(p.Out_array, out);
  EXPECT_EQ(p.axis, std::vector<int>({5}));
  EXPECT_EQ(h.op()->OpDebugName(), "reverse");
}

TEST(ReverseOpDeathTest, AnEmptyXVariableIsRefused) {
  OpHarness h(Reverse({0}));
  h.AddVar("x");
  h.AddTensor(kOut);
  EXPECT_DEATH(h.Attach(), test::LiteralPattern("X type for reverse op is unsupported. Expected "
                                                "type is tensor or tensor_array."));
}

mw::OpDef Topk(int k) {
  return MakeOp("top_k").Input("X", {"x"}).Output("Out", {"y"}).Output("Indices", {"i"}).SetInt(
      "k", k);
}

mw::OpDef TopkV2(int axis) {
  return MakeOp("top_k_v2")
      .Input("X", {"x"})
      .Output("Out", {"y"})
      .Output("Indices", {"i"})
      .SetInt("axis", axis);
}

TEST(TopkOps, ShapesAxisAndK) {
  const TensorSpec x{"x", {3, 10}, {{0, 1, 3}}};
  const TensorSpec x3{"x", {2, 5, 7}};
  const TensorSpec k6{"k", {1}, {}, {6}, PrecisionType::kInt32};
  const TensorSpec kneg{"k", {1}, {}, {-1}, PrecisionType::kInt32};
  const std::vector<OpCase> cases = {
      {"top_k 4 of 10", Topk(4), {x, kOut, kIdx},
       {{"y", {3, 4}, {{0, 1, 3}}}, {"i", {3, 4}, {{0, 1, 3}}}}},
      {"top_k 10 of 10", Topk(10), {x, kOut, kIdx}, {{"y", {3, 10}, {{0, 1, 3}}}, {"i", {3, 10}, {{0, 1, 3}}}}},
      {"top_k 0", Topk(0), {x, kOut, kIdx}, {}, {},
       "Check failed: (param_.K >= 1): 0!>=1 topK param is not valid"},
      {"top_k 11 of 10", Topk(11), {x, kOut, kIdx}, {}, {},
       "Check failed: (out_dims[rank - 1] >= param_.K): 10!>=11 input of topk op must have >=11 "
       "columns in axis of 10"},
      {"top_k rank 0", Topk(1), {{"x", {}}, kOut, kIdx}, {}, {},
       "input of topk op must have rank >= 1"},
      {"top_k no Indices", Topk(1), {x, kOut}, {}, {"param_.Indices test error!"}},
      {"top_k_v2 axis -2", TopkV2(-2).SetInt("k", 3), {x3, kOut, kIdx},
       {{"y", {2, 3, 7}}, {"i", {2, 3, 7}}}},
      {"top_k_v2 axis 3", TopkV2(3).SetInt("k", 1), {x3, kOut, kIdx}, {}, {},
       "the axis of topk_v2 must be [-3, 3but you set axis is3"},
      {"top_k_v2 K 6 of 5", TopkV2(1).Input("K", {"k"}), {x3, k6, kOut, kIdx}, {}, {},
       "Check failed: (out_dims[param_.axis] >= k): 5!>=6 input of topk_v2 op must have >=6 "
       "columns in axis of 5"},
      {"top_k_v2 K -1", TopkV2(1).Input("K", {"k"}), {x3, kneg, kOut, kIdx}, {}, {},
       "k of topk_v2 must not be negative"},
      {"top_k_v2 k 8 of 7", TopkV2(-1).SetInt("k", 8), {x3, kOut, kIdx}, {}, {},
       "input of topk_v2 op must have >=8 columns in axis of 7"},
      {"top_k_v2 K of no data", TopkV2(1).Input("K", {"k"}), {x3, {"k", {1}}, kOut, kIdx}, {}, {},
       "K of top_k_v2"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  OpHarness h(TopkV2(-2).SetInt("k", 3));
  for (const TensorSpec& t : {x3, kOut, kIdx}) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const operators::TopkParam& p = h.KernelParam<operators::TopkParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.KTensor, nullptr);
  EXPECT_EQ(p.Out, h.tensor("y"));
  EXPECT_EQ(p.Indices, h.tensor("i"));
  EXPECT_FALSE(p.k_is_tensor);
  EXPECT_EQ(p.K, 3);
  EXPECT_EQ(p.axis, -2);
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({2, 3, 7}));
  EXPECT_EQ(static_cast<const operators::TopkV2Op*>(h.op())->param().axis, -2)
      << "the record keeps the attribute";
  EXPECT_EQ(h.op()->OpDebugName(), "topk_v2");

  // k from the tensor at every inference; "k" is neither read nor needed.
  OpHarness t(TopkV2(0).Input("K", {"k"}));
  for (const TensorSpec& s : {x3, TensorSpec{"k", {1}, {}, {2}, PrecisionType::kInt32}, kOut, kIdx}) {
    t.AddTensor(s);
  }
  ASSERT_TRUE(t.Attach());
  EXPECT_TRUE(t.KernelParam<operators::TopkParam>().k_is_tensor);
  EXPECT_EQ(t.KernelParam<operators::TopkParam>().KTensor, t.tensor("k"));
  ASSERT_TRUE(t.CheckShape());
  t.InferShape();
  EXPECT_EQ(t.dims("y"), DDim({2, 5, 7}));
  t.tensor("k")->mutable_data<int32_t>()[0] = 1;
  t.InferShape();
  EXPECT_EQ(t.dims("i"), DDim({1, 5, 7}));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
