// The matmul_v2 and sum operators: product shapes over every rank pair and
// transpose, the contraction checks with their exact lines, binding, the
// int8 scales, the shape cache; sum's binding, in-place detection and
// output shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/dense.h"
#include "operators/params/elementwise.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::MatMulParam;
using operators::SumParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Sets both transpose flags even when they are false, so cases that leave them out altogether have
// to build their definition with MakeOp.
mw::OpDef V2(bool tx = false, bool ty = false) {
  return MakeOp("matmul_v2")
      .Input("X", {"x"})
      .Input("Y", {"y"})
      .Output("Out", {"out"})
      .SetBool("trans_x", tx)
      .SetBool("trans_y", ty);
}

// Out starts with rank 0, and empty dims may be passed for x or y, which is how the rank-0 cases
// below are made.
std::vector<TensorSpec> Operands(std::vector<int64_t> x, std::vector<int64_t> y) {
  return {{"x", x, {{0, 1}}}, {"y", y}, {"out", {}}};
}

TEST(MatMulV2Op, ProductShapes) {
  // The contracted dimension disappears and the operand of higher rank supplies the batch. For
  // rank 4 by rank 3, X {2, 3, 5, 4} meets the transposed Y {6, 7, 4} on 4, and Out is {2, 3, 5,
  // 7}: the 6 is ignored. At equal ranks X's batch is used without broadcasting, so 1 against 6
  // stays 1. A vector adds no dimension, and two vectors give {1}, not rank 0. A plain matrix by a
  // vector is not checked: 3 against 4 still gives {2}.
  const std::vector<OpCase> cases = {
      {"2-D", V2(), Operands({2, 3}, {3, 4}), {{"out", {2, 4}}}},
      {"transposed Y", V2(false, true), Operands({2, 3}, {4, 3}), {{"out", {2, 4}}}},
      {"transposed X", V2(true), Operands({3, 2}, {3, 4}), {{"out", {2, 4}}}},
      {"both transposed", V2(true, true), Operands({3, 2}, {4, 3}), {{"out", {2, 4}}}},
      {"batched X by matrix", V2(), Operands({5, 2, 3}, {3, 4}), {{"out", {5, 2, 4}}}},
      {"matrix by batched Y", V2(), Operands({2, 3}, {6, 3, 4}), {{"out", {6, 2, 4}}}},
      {"equal ranks take X's batch", V2(), Operands({1, 2, 3}, {6, 3, 4}), {{"out", {1, 2, 4}}}},
      {"rank 4 by rank 3", V2(false, true), Operands({2, 3, 5, 4}, {6, 7, 4}),
       {{"out", {2, 3, 5, 7}}}},
      {"batched X by vector", V2(), Operands({5, 2, 3}, {3}), {{"out", {5, 2}}}},
      {"transposed batched X by vector", V2(true), Operands({5, 3, 2}, {3}), {{"out", {5, 2}}}},
      {"matrix by vector, unchecked", V2(), Operands({2, 3}, {4}), {{"out", {2}}}},
      {"vector by matrix", V2(), Operands({3}, {3, 4}), {{"out", {4}}}},
      {"vector by transposed matrix", V2(false, true), Operands({3}, {4, 3}), {{"out", {4}}}},
      {"vector by batched Y", V2(), Operands({3}, {2, 3, 4}), {{"out", {2, 4}}}},
      {"vector by transposed batched Y", V2(false, true), Operands({3}, {2, 4, 3}),
       {{"out", {2, 4}}}},
      {"dot", V2(), Operands({3}, {3}), {{"out", {1}}}},
      {"dot of transposed vectors", V2(true, true), Operands({3}, {3}), {{"out", {1}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(MatMulV2OpDeathTest, ContractionRanksAndBinding) {
  // Builds the full text from the condition, the two values and both shapes. The plain case below
  // therefore ends in "3!==4 not supported x_dims({2,3}) and y_dims({4,5})". The rank-0 and
  // binding failures have another form and are spelled out in the table.
  const auto line = [](const std::string& check, const std::string& values, const std::string& x,
                       const std::string& y) {
    return "Check failed: (" + check + "): " + values + " not supported x_dims(" + x +
           ") and y_dims(" + y + ")";
  };
  // {2, 3} against {4, 5} has four different numbers, so the values in the message show which
  // dimensions were compared: 3 and 4 plain, 3 and 5 with Y transposed, 2 and 4 with X transposed.
  // In two of the vector cases the other candidate would have matched: the transposed {5, 2, 3} by
  // {3} must compare 2, not the last 3. Transposing a vector Y has no effect, as y_dims[0] is
  // still used. The case with no Out list also has a missing Y, and the Out list is reported
  // first.
  const std::vector<OpCase> cases = {
      {"plain", V2(), Operands({2, 3}, {4, 5}), {}, {},
       line("x_dims[x_dims.size() - 1] == y_dims[y_dims.size() - 2]", "3!==4", "{2,3}", "{4,5}")},
      {"transposed Y", V2(false, true), Operands({2, 3}, {4, 5}), {}, {},
       line("x_dims[x_dims.size() - 1] == y_dims[y_dims.size() - 1]", "3!==5", "{2,3}", "{4,5}")},
      {"transposed X", V2(true), Operands({2, 3}, {4, 5}), {}, {},
       line("x_dims[x_dims.size() - 2] == y_dims[y_dims.size() - 2]", "2!==4", "{2,3}", "{4,5}")},
      {"both", V2(true, true), Operands({2, 3, 2}, {4, 5}), {}, {},
       line("x_dims[x_dims.size() - 2] == y_dims[y_dims.size() - 1]", "3!==5", "{2,3,2}",
            "{4,5}")},
      {"batched X by vector", V2(false, true), Operands({5, 2, 3}, {4}), {}, {},
       line("x_dims[x_dims.size() - 1] == y_dims[0]", "3!==4", "{5,2,3}", "{4}")},
      {"transposed batched X by vector", V2(true), Operands({5, 2, 3}, {3}), {}, {},
       line("x_dims[x_dims.size() - 2] == y_dims[0]", "2!==3", "{5,2,3}", "{3}")},
      {"vectors", V2(), Operands({3}, {4}), {}, {},
       line("x_dims[0] == y_dims[0]", "3!==4", "{3}", "{4}")},
      {"vector by batched Y", V2(), Operands({3}, {2, 4, 3}), {}, {},
       line("x_dims[0] == y_dims[y_dims.size() - 2]", "3!==4", "{3}", "{2,4,3}")},
      {"vector by transposed batched Y", V2(false, true), Operands({3}, {2, 3, 4}), {}, {},
       line("x_dims[0] == y_dims[y_dims.size() - 1]", "3!==4", "{3}", "{2,3,4}")},
      {"rank-0 X", V2(), Operands({}, {3}), {}, {},
       "a rank-0 operand: not supported x_dims({}) and y_dims({3})"},
      {"rank-0 Y", V2(), Operands({3, 3}, {}), {}, {},
       "a rank-0 operand: not supported x_dims({3,3}) and y_dims({})"},
      {"no X list", MakeOp("matmul_v2").Input("Y", {"y"}).Output("Out", {"out"}),
       Operands({2}, {2}), {}, {}, "Check failed: !op_desc.Input(\"X\").empty()"},
      {"no Y list", MakeOp("matmul_v2").Input("X", {"x"}).Output("Out", {"out"}),
       Operands({2}, {2}), {}, {}, "Check failed: !op_desc.Input(\"Y\").empty()"},
      {"no Out list before a missing Y",
       MakeOp("matmul_v2").Input("X", {"x"}).Input("Y", {"nothing"}), Operands({2}, {2}), {}, {},
       "Check failed: !op_desc.Output(\"Out\").empty()"},
      {"no Y variable", V2(), {{"x", {2}}, {"out", {}}}, {}, {},
       "Check failed: var: No var found for y"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Scales are set but enable_int8 is not, so the record must keep its defaults.
TEST(MatMulV2Op, TheRecordFromTheRequiredAttributes) {
  // 0.5 and 2 differ from the defaults, 1 for input_scale and an empty weight_scale, so reading
  // either attribute would fail the expectations below.
  OpHarness h(V2(true, false).SetFloats("X0_scale", {0.5f}).SetFloats("Y0_scale", {2.f}));
  for (const TensorSpec& t : Operands({3, 2}, {3, 4})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const MatMulParam& p = h.KernelParam<MatMulParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Y, h.tensor("y"));
  EXPECT_EQ(p.Out, h.tensor("out"));
  EXPECT_TRUE(p.transpose_X);
  EXPECT_FALSE(p.transpose_Y);
  EXPECT_EQ(p.alpha, 1.f);
  // Without "enable_int8" no scale attribute is read.
  EXPECT_FALSE(p.enable_int8);
  EXPECT_EQ(p.input_scale, 1.f);
  EXPECT_TRUE(p.weight_scale.empty());
  EXPECT_EQ(p.output_scale, 1.f);
  EXPECT_EQ(p.bit_length, 8);
  EXPECT_EQ(h.op()->OpDebugName(), "matmul_v2");
  // The operator reports here that it caches shapes; the cache test below exercises that, and the
  // sum operator answers false to the same question.
  EXPECT_TRUE(h.op()->UsesShapeCache());
}

// The scales are expected in both rounds: once enable_int8 is present they are read even if its
// value is false. Just its absence, as in the test above, skips them.
TEST(MatMulV2Op, AlphaAndTheInt8Scales) {
  for (bool enable : {false, true}) {
    OpHarness h(V2()
                    .SetFloat("alpha", 0.125f)
                    .SetBool("enable_int8", enable)
                    .SetFloats("X0_scale", {0.5f, 9.f})
                    .SetFloats("Y0_scale", {2.f, 3.f, 4.f, 5.f})
                    .SetFloats("Out0_scale", {4.f}));
    for (const TensorSpec& t : Operands({2, 3}, {3, 4})) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const MatMulParam& p = h.KernelParam<MatMulParam>();
    EXPECT_EQ(p.alpha, 0.125f);
    EXPECT_EQ(p.enable_int8, enable);
    // input_scale is a single number and takes the first entry of X0_scale, so the 9 is dropped.
    // weight_scale keeps the whole Y0_scale list, and output_scale is again a single value.
    EXPECT_EQ(p.input_scale, 0.5f);
    EXPECT_EQ(p.weight_scale, (std::vector<float>{2.f, 3.f, 4.f, 5.f}));
    EXPECT_EQ(p.output_scale, 4.f);
  }
}

// The input scale is the first entry of its list, and an empty list has none, so binding ends with
// a message that names the attribute.
TEST(MatMulV2OpDeathTest, AnEmptyScaleListIsFatal) {
  OpHarness h(V2().SetBool("enable_int8", true).SetFloats("X0_scale", {}));
  for (const TensorSpec& t : Operands({2, 3}, {3, 4})) h.AddTensor(t);
  EXPECT_DEATH(h.Attach(), test::LiteralPattern("the scale attribute X0_scale holds no value"));
}

TEST(MatMulV2Op, TheShapeCacheRestoresOutWhileXAndYAreUnchanged) {
  OpHarness h(V2(false, true));
  for (const TensorSpec& t : Operands({2, 3}, {4, 3})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({2, 4}));
  // Out is not part of what the cache compares, so changing it alone still hits the cached entry,
  // and {2, 4} replaces the {9}.
  h.tensor("out")->Resize({9});
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({2, 4}));
  // X goes from rank 2 to rank 3 while Y stays {4, 3} and transposed: the batch 3 and the 5 rows
  // come from X and the 4 from Y, giving {3, 5, 4}.
  h.tensor("x")->Resize({3, 5, 3});
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({3, 5, 4}));
  // Here Y alone changes, and the last dimension must follow from 4 to 7. A cache that compared
  // just X would return the old shape.
  h.tensor("y")->Resize({7, 3});
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({3, 5, 7}));
}

// ------------------------------------------------------------------ sum

mw::OpDef Sum(std::vector<std::string> xs, const std::string& out) {
  // xs is taken by value, so it can be moved into the definition. The output is a single name, so
  // the case with an empty Out list has to use MakeOp directly.
  return MakeOp("sum").Input("X", std::move(xs)).Output("Out", {out});
}

// Each block uses its own harness and places Out differently: a separate variable, the first
// input, and the second input.
TEST(SumOp, BindingInPlaceDetectionAndTheShapeOfTheFirstInput) {
  {
    // Shapes that differ are not reported here: Out takes the first's.
    OpHarness h(Sum({"a", "b", "c"}, "o"));
    h.AddTensor({"a", {2, 3}, {{0, 1, 2}}});
    h.AddTensor({"b", {4}});
    h.AddTensor({"c", {2, 3}});
    // The old dims {7} match no input, so {2, 3} afterwards can only have come from a.
    h.AddTensor({"o", {7}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("o"), DDim({2, 3}));
    EXPECT_EQ(h.lod("o"), LoD({{0, 1, 2}}));
    const SumParam& p = h.KernelParam<SumParam>();
    // The record keeps the inputs in the order in which the definition lists them, and that order
    // decides which one gives Out its shape and LoD.
    EXPECT_EQ(p.X, (std::vector<TensorZent*>{h.tensor("a"), h.tensor("b"), h.tensor("c")}));
    EXPECT_EQ(p.Out, h.tensor("o"));
    EXPECT_EQ(p.inplace, 0);
    EXPECT_EQ(h.op()->OpDebugName(), "Sum");
    // Sum does not use the shape cache, unlike matmul_v2.
    EXPECT_FALSE(h.op()->UsesShapeCache());
  }
  {
    // Out names the first input, which sets inplace to 1. b has other dims and another LoD, so the
    // expectations show that a keeps its own {2, 3} and {0, 2}.
    OpHarness h(Sum({"a", "b"}, "a"));
    h.AddTensor({"a", {2, 3}, {{0, 2}}});
    h.AddTensor({"b", {5}, {{0, 5}}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.KernelParam<SumParam>().inplace, 1);
    EXPECT_EQ(h.dims("a"), DDim({2, 3}));
    EXPECT_EQ(h.lod("a"), LoD({{0, 2}}));
  }
  {
    // Out naming a later input is no in-place sum.
    OpHarness h(Sum({"a", "b"}, "b"));
    h.AddTensor({"a", {2, 3}});
    h.AddTensor({"b", {2, 3}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.KernelParam<SumParam>().inplace, 0);
  }
}

// A name that is missing from the scope is reported by that name, and a list without names by its
// argument. In the first case a and o exist, so the message has to come from the second entry of
// X.
TEST(SumOpDeathTest, MissingVariablesAndEmptyLists) {
  const std::vector<OpCase> cases = {
      {"missing input", Sum({"a", "b"}, "o"), {{"a", {2}}, {"o", {}}}, {}, {},
       "Check failed: input_var: No var found for b"},
      {"missing output", Sum({"a"}, "o"), {{"a", {2}}}, {}, {},
       "Check failed: out_var: No var found for o"},
      {"no input name", Sum({}, "o"), {{"o", {}}}, {}, {},
       "Check failed: !op_desc.Input(\"X\").empty(): sum lists no variable for X"},
      {"no output name", MakeOp("sum").Input("X", {"a"}).Output("Out", {}), {{"a", {2}}}, {}, {},
       "Check failed: !op_desc.Output(\"Out\").empty(): sum lists no variable for Out"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // Kept out of the table because it needs a tensor array. The first input is valid, so the
  // failure shows that later entries of X are also checked for the kind of value they hold, and
  // that this happens during Attach.
  OpHarness h(Sum({"a", "arr"}, "o"));
  h.AddTensor({"a", {2}});
  h.AddTensorArray("arr");
  h.AddTensor({"o", {}});
  EXPECT_DEATH(h.Attach(), "the data type stored in 'Any' struct is different");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
