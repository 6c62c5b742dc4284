// The matrix-product operators bmm, mul and matmul: binding, checks and
// product shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/bmm_op.h"
#include "operators/matmul_op.h"
#include "operators/mul_op.h"
#include "operators/params/dense.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::BmmParam;
using operators::MatMulParam;
using operators::MulParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// The variable names x, y and out must match the tensors that Operands creates; the three
// operators share this wiring and differ in their attributes.
mw::OpDef Binary(const std::string& type) {
  return MakeOp(type).Input("X", {"x"}).Input("Y", {"y"}).Output("Out", {"out"});
}
mw::OpDef Bmm() { return Binary("bmm"); }
// The two counts say how many leading extents of each operand are flattened into rows; the
// remaining ones become columns. Out keeps the first x_cols extents of X, followed by the extents
// of Y from position y_cols on.
mw::OpDef Mul(int32_t x_cols, int32_t y_cols) {
  return Binary("mul").SetInt("x_num_col_dims", x_cols).SetInt("y_num_col_dims", y_cols);
}
mw::OpDef MatMul(bool tx = false, bool ty = false) {
  return Binary("matmul").SetBool("transpose_X", tx).SetBool("transpose_Y", ty).SetFloat("alpha", 1.f);
}

// X carries the extra field {{0, 1}}, which the passing mul cases expect to find on Out again. Out
// starts empty, so its shape after inference must come from the operator.
std::vector<TensorSpec> Operands(std::vector<int64_t> x, std::vector<int64_t> y) {
  return {{"x", x, {{0, 1}}}, {"y", y}, {"out", {}}};
}

// The batch 4 and the rows 2 come from X and the columns 5 from Y; the shared inner extent 3 drops
// out.
TEST(BmmOp, Shapes) {
  ExpectOpCase({"batched", Bmm(), Operands({4, 2, 3}, {4, 3, 5}), {{"out", {4, 2, 5}}}});
}

// These checks end the process, unlike the soft checks of mul, which are collected as lines. In
// the two rank cases the leading extents differ as well (2 against 4, 4 against 3), yet the rank
// message is expected, so ranks must be checked before extents. The binding cases use {1, 1, 1}
// operands, which leaves the shapes nothing to complain about.
TEST(BmmOpDeathTest, RanksExtentsAndBinding) {
  const std::vector<OpCase> cases = {
      {"batch", Bmm(), Operands({4, 2, 3}, {2, 3, 5}), {}, {}, "Check failed: (x_dims[0] == y_dims[0]): 4!==2 "},
      {"inner", Bmm(), Operands({4, 2, 3}, {4, 4, 5}), {}, {}, "Check failed: (x_dims[2] == y_dims[1]): 3!==4 "},
      {"x rank", Bmm(), Operands({2, 3}, {4, 3, 5}), {}, {}, "Check failed: (x_dims.size() == 3): 2!==3 "},
      {"y rank", Bmm(), Operands({4, 2, 3}, {3, 5}), {}, {}, "Check failed: (y_dims.size() == 3): 2!==3 "},
      {"no Y list", MakeOp("bmm").Input("X", {"x"}).Output("Out", {"out"}), Operands({1, 1, 1}, {1, 1, 1}),
       {}, {}, "Check failed: !op_desc.Input(\"Y\").empty(): bmm lists no variable for Y"},
      {"no Y variable", Bmm(), {{"x", {1, 1, 1}}, {"out", {}}}, {}, {}, "Check failed: var: No var found for y"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(BmmOp, ShapesAreInferredOnEveryRunAndTheCopyIsHeldInPlace) {
  OpHarness h(Bmm());
  for (const TensorSpec& t : Operands({4, 2, 3}, {4, 3, 5})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({4, 2, 5}));
  // Only X changes, and InferShape runs again without CheckShape. Y still has batch 4, so the
  // expected {6, 7, 5} also shows that the batch extent is taken from X. A cached result that
  // ignored the new shape would leave {4, 2, 5}.
  h.tensor("x")->Resize({6, 7, 3});
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({6, 7, 5}));
  EXPECT_TRUE(h.op()->UsesShapeCache());
  EXPECT_TRUE(Any::StoredInPlace<BmmParam>());
  EXPECT_EQ(h.KernelParam<BmmParam>().Out, h.tensor("out"));
}

TEST(MulOp, ShapesAndSoftChecks) {
  // With Mul(1, 2), X {6, 4} gives the row extent 6 and Y {2, 2, 5, 3} keeps {5, 3} after its
  // first two extents, hence {6, 5, 3}. The rank must be strictly greater than the column count,
  // so that at least one extent is left over: rank 3 with count 3 fails as "3 <= 3".
  const std::vector<OpCase> cases = {
      {"flattened", Mul(2, 1), Operands({2, 3, 4}, {12, 5}), {{"out", {2, 3, 5}, {{0, 1}}}}},
      {"y flattened at 2", Mul(1, 2), Operands({6, 4}, {2, 2, 5, 3}), {{"out", {6, 5, 3}, {{0, 1}}}}},
      {"x columns", Mul(3, 1), Operands({2, 3, 4}, {12, 5}), {},
       {"x_dims.size() > static_cast<size_t>(param_.x_num_col_dims) check failed!", "3 <= 3"}},
      {"y columns", Mul(1, 2), Operands({2, 3}, {3, 5}), {},
       {"y_dims.size() > static_cast<size_t>(param_.y_num_col_dims) check failed!", "2 <= 2"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(MulOpDeathTest, MissingVariablesAndOperandsThatAreNoTensors) {
  const std::vector<OpCase> cases = {
      {"no X variable", Mul(1, 1), {{"y", {2, 3}}, {"out", {}}}, {}, {}, "Check failed: var: \n"},
      {"no Y variable", Mul(1, 1), {{"x", {2, 3}}, {"out", {}}}, {}, {}, "Check failed: var: no var called y"},
      {"no Out variable", Mul(1, 1), {{"x", {2, 3}}, {"y", {3, 2}}}, {}, {},
       "Check failed: var: no var called out"},
      {"no Out list", MakeOp("mul").Input("X", {"x"}).Input("Y", {"y"}), Operands({2, 3}, {3, 2}), {}, {},
       "Check failed: !op_desc.Output(\"Out\").empty(): mul lists no variable for Out"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  OpHarness h(Mul(1, 1));
  h.AddTensor({"x", {2, 3}});
  // The variable y exists, so the lookup succeeds; the failure comes later, when its content is
  // read as a tensor but holds a tensor array. EXPECT_DEATH runs the statement in a child process,
  // so the harness in this process stays unattached.
  h.AddTensorArray("y");
  h.AddTensor({"out", {}});
  EXPECT_DEATH(h.Attach(), "the data type stored in 'Any' struct is different");
}

TEST(MulOp, AttributesAndInt8Scales) {
  // The scales are expected in the parameter although enable_int8 is false, so reading them must
  // not depend on the flag. X0_scale and Out0_scale end up as single numbers, while Y0_scale keeps
  // its whole list, here {2, 3}.
  OpHarness h(Mul(2, 1).SetBool("enable_int8", false).SetFloats("X0_scale", {0.5f})
                  .SetFloats("Y0_scale", {2.f, 3.f}).SetFloats("Out0_scale", {4.f}));
  for (const TensorSpec& t : Operands({2, 3, 4}, {12, 5})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const MulParam& p = h.KernelParam<MulParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.y, h.tensor("y"));
  EXPECT_EQ(p.output, h.tensor("out"));
  EXPECT_EQ(p.x_num_col_dims, 2);
  EXPECT_EQ(p.y_num_col_dims, 1);
  EXPECT_FALSE(p.enable_int8);
  EXPECT_EQ(p.input_scale, 0.5f);
  EXPECT_EQ(p.weight_scale, (std::vector<float>{2.f, 3.f}));
  EXPECT_EQ(p.output_scale, 4.f);
  EXPECT_EQ(h.op()->OpDebugName(), "mul");
  EXPECT_TRUE(h.op()->UsesShapeCache());
}

TEST(MatMulOp, ProductShapes) {
  // A transpose flag swaps the last two extents before the product. With both flags, X {7, 3, 2}
  // acts as {7, 2, 3} and Y {7, 4, 3} as {7, 3, 4}, giving {7, 2, 4}. Batches of equal rank are
  // not compared: 2 against 5 yields 2, from X. A vector Y removes the last extent of X, and a dot
  // product has shape {1}, not an empty one. Two vectors with both flags set form an outer
  // product.
  const std::vector<OpCase> cases = {
      {"2-D", MatMul(), Operands({2, 3}, {3, 4}), {{"out", {2, 4}}}},
      {"transposed X", MatMul(true), Operands({3, 2}, {3, 4}), {{"out", {2, 4}}}},
      {"transposed Y", MatMul(false, true), Operands({2, 3}, {4, 3}), {{"out", {2, 4}}}},
      {"both transposed", MatMul(true, true), Operands({3, 2}, {4, 3}), {{"out", {2, 4}}}},
      {"batched X", MatMul(), Operands({5, 2, 3}, {3, 4}), {{"out", {5, 2, 4}}}},
      {"batched Y", MatMul(), Operands({3, 4}, {5, 4, 6}), {{"out", {5, 3, 6}}}},
      {"batched, transposed", MatMul(true, true), Operands({7, 3, 2}, {7, 4, 3}), {{"out", {7, 2, 4}}}},
      {"batch from X when ranks are equal", MatMul(), Operands({2, 2, 3}, {5, 3, 4}), {{"out", {2, 2, 4}}}},
      {"rank 3 by vector", MatMul(), Operands({5, 2, 3}, {3}), {{"out", {5, 2}}}},
      {"rank 2 by vector", MatMul(), Operands({2, 3}, {3}), {{"out", {2}}}},
      {"rank 2 by vector, unchecked", MatMul(true), Operands({2, 3}, {4}), {{"out", {2}}}},
      {"dot", MatMul(), Operands({3}, {3}), {{"out", {1}}}},
      {"outer", MatMul(true, true), Operands({3}, {4}), {{"out", {3, 4}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(MatMulOpDeathTest, ExtentsAndUnsupportedRanks) {
  // The four extents 2, 3, 4 and 5 all differ, so the numbers in each message show which pair was
  // compared. The flags choose it: 3 and 4 for plain, 3 and 5 with Y transposed, 2 and 4 with X
  // transposed, 2 and 5 with both.
  const std::string shapes = "not supported x_dims({2,3}) and y_dims({4,5})";
  // Two vectors need equal flags: {3} by {3} is refused when just transpose_X is set, although the
  // lengths agree. A vector X with a matrix Y is refused here even with matching extents, and so
  // is an operand of rank 0 on either side.
  const std::vector<OpCase> cases = {
      {"plain", MatMul(), Operands({2, 3}, {4, 5}), {}, {},
       "Check failed: (x_dims[x_dims.size() - 1] == y_dims[y_dims.size() - 2]): 3!==4 " + shapes},
      {"transposed Y", MatMul(false, true), Operands({2, 3}, {4, 5}), {}, {},
       "Check failed: (x_dims[x_dims.size() - 1] == y_dims[y_dims.size() - 1]): 3!==5 " + shapes},
      {"transposed X", MatMul(true), Operands({2, 3}, {4, 5}), {}, {},
       "Check failed: (x_dims[x_dims.size() - 2] == y_dims[y_dims.size() - 2]): 2!==4 " + shapes},
      {"both transposed", MatMul(true, true), Operands({2, 3}, {4, 5}), {}, {},
       "Check failed: (x_dims[x_dims.size() - 2] == y_dims[y_dims.size() - 1]): 2!==5 " + shapes},
      {"rank 3 by vector", MatMul(), Operands({5, 2, 3}, {4}), {}, {},
       "Check failed: (x_dims[x_dims.size() - 1] == y_dims[0]): 3!==4 "
       "not supported x_dims({5,2,3}) and y_dims({4})"},
      {"dot of different lengths", MatMul(), Operands({3}, {4}), {}, {},
       "not supported x_dims.({3}) and y_dims({4}), and x_transpose: 0, y_transpose: 0"},
      {"vectors, one flag", MatMul(true), Operands({3}, {3}), {}, {},
       "not supported x_dims.({3}) and y_dims({3}), and x_transpose: 1, y_transpose: 0"},
      {"vector by matrix", MatMul(), Operands({3}, {3, 4}), {}, {},
       "not supported x_dims({3}) and y_dims({3,4})"},
      {"scalar", MatMul(), Operands({}, {3}), {}, {}, "not supported x_dims({}) and y_dims({3})"},
      {"matrix by scalar", MatMul(), Operands({2, 3}, {}), {}, {},
       "not supported x_dims({2,3}) and y_dims({})"},
      {"no X variable", MatMul(), {{"y", {3}}, {"out", {}}}, {}, {}, "Check failed: var: No var found for x"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(MatMulOp, AttributesInt8ScalesAndCache) {
  OpHarness h(MatMul(true, false).SetFloat("alpha", 0.25f).SetBool("enable_int8", true)
                  .SetFloats("Y0_scale", {2.f}));
  for (const TensorSpec& t : Operands({3, 2}, {3, 4})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const MatMulParam& p = h.KernelParam<MatMulParam>();
  EXPECT_TRUE(p.transpose_X);
  EXPECT_FALSE(p.transpose_Y);
  EXPECT_EQ(p.alpha, 0.25f);
  EXPECT_TRUE(p.enable_int8);
  // The description gives no X0_scale, so input_scale is expected to stay at 1 even with
  // enable_int8 set.
  EXPECT_EQ(p.input_scale, 1.f);
  EXPECT_EQ(p.weight_scale, std::vector<float>{2.f});
  EXPECT_EQ(h.op()->OpDebugName(), "matmul");

  // Y is watched too: changing only Y's shape infers again.
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({2, 4}));
  // X {3, 2} is transposed to {2, 3}, so the inner extent 3 still matches and just the columns of
  // Out move from 4 to 9.
  h.tensor("y")->Resize({3, 9});
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({2, 9}));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
