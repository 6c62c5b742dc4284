// negative and assign: shapes, the soft checks, assign of a tensor, of a
// tensor array and onto itself, and the fatal lines naming a missing
// variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/assign_op.h"
#include "operators/negative_op.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

mw::OpDef Negative() { return MakeOp("negative").Input("X", {"x"}).Output("Out", {"y"}); }
// Passing "x" as the output makes the op assign a variable onto itself.
mw::OpDef Assign(const std::string& out = "y") {
  return MakeOp("assign").Input("X", {"x"}).Output("Out", {out});
}

TEST(NegativeOp, ShapesAndChecks) {
  // The rank must be greater than 1, so a shape {4} is reported softly as "1 <= 1" and no output
  // shape is expected.
  const std::vector<OpCase> cases = {
      {"2-D", Negative(), {{"x", {2, 3}, {{0, 2}}}, {"y", {}}}, {{"y", {2, 3}}}},
      {"1-D",
       Negative(),
       {{"x", {4}}, {"y", {}}},
       {},
       {"param_.X->dims().size() > 1UL check failed!", "1 <= 1"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // Compares addresses: the parameter must point at the harness's own tensors, not at copies.
  OpHarness h(Negative());
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  const auto& p = h.KernelParam<operators::NegativeParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Out, h.tensor("y"));
  EXPECT_EQ(h.op()->OpDebugName(), "negative");
}

TEST(AssignOp, TensorArrayAndItself) {
  {
    OpHarness h(Assign());
    // X is set to kInt64 so that the precision found on y after InferType can be traced to X.
    h.AddTensor({"x", {2, 5}, {}, {}, PrecisionType::kInt64});
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("y"), DDim({2, 5}));
    EXPECT_TRUE(h.op()->InferType());
    EXPECT_EQ(h.tensor("y")->precision(), PrecisionType::kInt64);
    const auto& p = h.KernelParam<operators::AssignParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Out, h.tensor("y"));
    // A tensor X fills the tensor pair and leaves the array pair null; the next block expects the
    // reverse.
    EXPECT_EQ(p.X_array, nullptr);
    EXPECT_EQ(p.Out_array, nullptr);
    EXPECT_EQ(h.op()->OpDebugName(), "assign");
  }
  {
    OpHarness h(Assign());
    TensorArray* x = h.AddTensorArray("x", {{"", {2}}, {"", {3}}, {"", {4}}});
    // The variable y is added without a tensor or an array in it, and binding an array X must
    // still produce a non-null Out_array. After InferShape it has as many entries as X, here 3.
    h.AddVar("y");
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    const auto& p = h.KernelParam<operators::AssignParam>();
    EXPECT_EQ(p.X_array, x);
    ASSERT_NE(p.Out_array, nullptr);
    EXPECT_EQ(p.Out_array->size(), 3u);
    EXPECT_EQ(p.X, nullptr);
    EXPECT_EQ(p.Out, nullptr);
    // X and Out are null here, so InferType has to succeed without reading a precision through
    // them.
    EXPECT_TRUE(h.op()->InferType());
  }
  {
    // Input and output are the same tensor, so inference must leave the shape {3, 1} intact while
    // reading and writing it.
    OpHarness h(Assign("x"));
    h.AddTensor({"x", {3, 1}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("x"), DDim({3, 1}));
  }
  {
    // With a tensor X, a missing y does not stop Attach; CheckShape reports it softly because both
    // output pointers are null. With an array X the same gap is fatal during Attach, as the death
    // test below shows.
    OpHarness h(Assign());
    h.AddTensor({"x", {3}});
    ASSERT_TRUE(h.Attach());
    EXPECT_FALSE(h.CheckShape());
    EXPECT_EQ(h.check_lines(),
              std::vector<std::string>({"param_.Out || param_.Out_array test error!"}));
  }
}

TEST(NegativeAssignOpDeathTest, MissingVariablesAreNamed) {
  const std::vector<OpCase> cases = {
      {"negative X", Negative(), {{"y", {}}}, {}, {}, "Check failed: var: No var found for x"},
      {"negative Out",
       Negative(),
       {{"x", {2, 3}}},
       {},
       {},
       "Check failed: var: No var found for y"},
      {"assign X", Assign(), {{"y", {}}}, {}, {}, "Check failed: var: No var found for x"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness array_without_output(Assign());
  array_without_output.AddTensorArray("x", {{"", {2}}});
  EXPECT_DEATH(array_without_output.Attach(), "Check failed: var: No var found for y");
  OpHarness empty(Assign());
  // The variable x exists but holds neither a tensor nor an array, so the lookup passes and the
  // type test fails. y is a proper tensor, which leaves X as the single cause.
  empty.AddVar("x");
  empty.AddTensor({"y", {}});
  EXPECT_DEATH(empty.Attach(),
               "X type for assign op is unsupported. Expected type is tensor or tensor_array.");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
