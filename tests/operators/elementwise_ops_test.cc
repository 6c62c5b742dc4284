// The two-operand element-wise operators: broadcast shapes, the axis, the
// fused-scale attributes and the nine registered types.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/op_registry.h"
#include "operators/elementwise_ops.h"
#include "operators/params/elementwise.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::ElementwiseOp;
using operators::ElementwiseParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// The axis has no default because most cases turn on it. The type is optional since the shape
// rules are tested through elementwise_add.
mw::OpDef Elementwise(int32_t axis, const std::string& type = "elementwise_add") {
  return MakeOp(type).Input("X", {"x"}).Input("Y", {"y"}).Output("Out", {"out"}).SetInt("axis", axis);
}

// The two operands carry different offsets, {0, 1} for "x" and {0, 2} for "y", so the LoD found on
// the output tells which operand it came from.
std::vector<TensorSpec> Operands(std::vector<int64_t> x, std::vector<int64_t> y) {
  return {{"x", x, {{0, 1}}}, {"y", y, {{0, 2}}}, {"out", {}}};
}

// One row of the table: two operand shapes, the axis of the larger shape at which the smaller one
// starts, and the expected result. An axis of -1 lines up the trailing axes.
struct Broadcast {
  std::vector<int64_t> x, y;
  int32_t axis;
  std::vector<int64_t> out;
};

// Shapes that differ, each valid in both operand orders.
const std::vector<Broadcast>& BroadcastTable() {
  // With ranks 4 and 2, axis -1 means 4 - 2 = 2, so {4, 5} sits on the last two axes, while axis 1
  // puts {3, 4} on axes 1 and 2. A rank 0 operand may even use axis 4, since 4 + 0 does not exceed
  // 4. An extent of -1 on either side comes out as 1: {4, -1, 3} with {5, 3} gives {4, 1, 3}. An
  // extent of 0 against 1 stays 0.
  static const std::vector<Broadcast> table = {
      {{2, 3, 4, 5}, {4, 5}, -1, {2, 3, 4, 5}},
      {{2, 3, 4, 5}, {3, 4}, 1, {2, 3, 4, 5}},
      {{2, 3, 4, 5}, {2, 3}, 0, {2, 3, 4, 5}},
      {{2, 3, 4, 5}, {5}, 3, {2, 3, 4, 5}},
      {{2, 3, 4, 5}, {}, 4, {2, 3, 4, 5}},
      {{2, 3}, {3}, -1, {2, 3}},
      {{2, 1, 4}, {2, 3, 4}, -1, {2, 3, 4}},
      {{2, 1, 4}, {1, 3, 1}, 0, {2, 3, 4}},
      {{2, 3}, {2, 5}, -1, {2, 5}},
      {{-1, 3}, {3}, -1, {1, 3}},
      {{4, -1, 3}, {5, 3}, -1, {4, 1, 3}},
      {{2, 3}, {-1, 3}, -1, {1, 3}},
      {{0, 3}, {1, 3}, -1, {0, 3}},  // an empty batch against one row stays empty
      {{2, 0, 4}, {1, 4}, -1, {2, 0, 4}},
  };
  return table;
}

TEST(ElementwiseOp, BroadcastShapesInBothOrders) {
  for (const Broadcast& b : BroadcastTable()) {
    ExpectOpCase({"x larger", Elementwise(b.axis), Operands(b.x, b.y), {{"out", b.out, {{0, 1}}}}});
    // Swapping the shapes does not swap the names, so the expected offsets remain {0, 1}, those of
    // "x", even when "x" is now the smaller operand.
    ExpectOpCase({"y larger", Elementwise(b.axis), Operands(b.y, b.x), {{"out", b.out, {{0, 1}}}}});
  }
}

TEST(ElementwiseOp, EqualShapesIgnoreTheAxisAndOutputLoDIsAlwaysX) {
  // Axis 7 would fail the range check for operands of different shapes, as 7 + 2 is more than 2.
  // Equal shapes need no placement, so it is accepted.
  ExpectOpCase({"equal", Elementwise(7), Operands({2, 3}, {2, 3}), {{"out", {2, 3}, {{0, 1}}}}});
  // In place, X keeps its own offsets.
  ExpectOpCase({"in place", MakeOp("elementwise_mul").Input("X", {"x"}).Input("Y", {"y"})
                                .Output("Out", {"x"}).SetInt("axis", -1),
                {{"x", {2, 3}, {{0, 2}}}, {"y", {3}, {{0, 1}}}}, {{"x", {2, 3}, {{0, 2}}}}});
}

TEST(ElementwiseOpDeathTest, AxisMustPlaceTheSmallerOperandInsideTheLarger) {
  struct Bad {
    std::vector<int64_t> x, y;
    int32_t axis;
  };
  // The smaller operand must end inside the larger one: axis 3 with rank 2 reaches 5, past rank 4.
  // The only negative value allowed is -1. For {2, 1, 4} and {2, 3, 4} the ranks are equal, so
  // just 0 and -1 fit, and axis 1 reaches 4 of 3. The last row has the smaller operand in X.
  const std::vector<Bad> bad = {
      {{2, 3, 4, 5}, {4, 5}, 3}, {{2, 3, 4, 5}, {4, 5}, -2}, {{2, 3, 4, 5}, {4, 5}, 100},
      {{2, 1, 4}, {2, 3, 4}, 1}, {{3}, {2, 3}, 2},
  };
  for (const Bad& b : bad) {
    const std::string text = "Check failed: axis == -1 || (axis >= 0 && axis + min_rank <= max_rank): axis " +
                             std::to_string(b.axis);
    ExpectOpCase({"bad axis", Elementwise(b.axis), Operands(b.x, b.y), {}, {}, text});
  }
  ExpectOpCase({"no Y variable", Elementwise(-1), {{"x", {2}}, {"out", {}}}, {}, {},
                "Check failed: var: No var found for y"});
}

TEST(ElementwiseOp, FusedScaleAttributesAndTheNineTypes) {
  // "scale" is set but "fuse_scale" is not, so the 3 is ignored and the record keeps its default
  // of 1. The second harness adds the flag, and then scale, alpha and bias are all taken over.
  OpHarness plain(Elementwise(-1).SetFloat("scale", 3.f));
  for (const TensorSpec& t : Operands({2}, {2})) plain.AddTensor(t);
  ASSERT_TRUE(plain.Attach());
  const ElementwiseParam& p = plain.KernelParam<ElementwiseParam>();
  EXPECT_EQ(p.axis, -1);
  EXPECT_FALSE(p.fuse_scale);
  EXPECT_EQ(p.scale, 1.f);
  EXPECT_EQ(p.bias, 0.f);
  EXPECT_EQ(p.alpha, 6.f);

  OpHarness fused(Elementwise(0).SetBool("fuse_scale", true).SetFloat("scale", 3.f)
                      .SetFloat("alpha", 4.f).SetFloat("bias", 0.5f));
  for (const TensorSpec& t : Operands({2}, {2})) fused.AddTensor(t);
  ASSERT_TRUE(fused.Attach());
  const ElementwiseParam& q = fused.KernelParam<ElementwiseParam>();
  EXPECT_EQ(q.axis, 0);
  EXPECT_TRUE(q.fuse_scale);
  EXPECT_EQ(q.scale, 3.f);
  EXPECT_EQ(q.alpha, 4.f);
  EXPECT_EQ(q.bias, 0.5f);
  EXPECT_EQ(q.X, fused.tensor("x"));
  EXPECT_EQ(q.Y, fused.tensor("y"));
  EXPECT_EQ(q.Out, fused.tensor("out"));

  for (const char* type : {"elementwise_sub", "elementwise_add", "elementwise_mul", "elementwise_max",
                           "elementwise_min", "elementwise_div", "elementwise_floordiv",
                           "elementwise_mod", "elementwise_pow"}) {
    std::shared_ptr<OpZent> op = OpCreatorRegistry::Global().Create(type);
    // An unregistered type or a different class would give null here. ASSERT stops the test at
    // that point, before the lines below dereference the pointer.
    ASSERT_NE(dynamic_cast<ElementwiseOp*>(op.get()), nullptr) << type;
    EXPECT_EQ(op->op_type(), type);
    // The debug name is shared by all nine types, so op_type() is what tells them apart.
    EXPECT_EQ(op->OpDebugName(), "elementwise_op");
    EXPECT_TRUE(op->UsesShapeCache());
  }
}

TEST(ElementwiseOp, EitherOperandsShapeChangeInfersAgain) {
  OpHarness h(Elementwise(-1));
  for (const TensorSpec& t : Operands({2, 3}, {3})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({2, 3}));
  // Only Y changes, from rank 1 to rank 3, which also makes it the larger operand. X {2, 3} now
  // lines up with its last two axes and the result is {4, 2, 3}. A cache that compared X alone
  // would return the old {2, 3}.
  h.tensor("y")->Resize({4, 2, 3});
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({4, 2, 3}));
  // The output is spoiled by hand while both inputs stay as they were. A cache hit must therefore
  // still write the stored shape to the output and not simply return early.
  h.tensor("out")->Resize({1});
  h.InferShape();  // unchanged inputs: the cached shape comes back
  EXPECT_EQ(h.dims("out"), DDim({4, 2, 3}));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
