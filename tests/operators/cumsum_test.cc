// cumsum: its record, the flattened and the axis shapes with the LoD, and
// the axis range it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "operators/params/reduce.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

// The two flags get opposite values so that a mix-up between them shows in the record, and
// "flatten" is left out so that its default is tested.
mw::OpDef Cumsum(int axis) {
  return MakeOp("cumsum")
      .Input("X", {"x"})
      .Output("Out", {"out"})
      .SetInt("axis", axis)
      .SetBool("exclusive", true)
      .SetBool("reverse", false);
}

// One level with two sequences of one row each, matching the leading extent 2 of x.
const LoD kLoD = {{0, 1, 2}};

TEST(CumsumOp, RecordAndShapes) {
  OpHarness h(Cumsum(-2));
  h.AddTensor({"x", {2, 3, 4}});
  h.AddTensor({"out", {}});
  ASSERT_TRUE(h.Attach());
  const operators::CumsumParam& p = h.KernelParam<operators::CumsumParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Out, h.tensor("out"));
  // The axis is recorded as given; -2 is not turned into 1.
  EXPECT_EQ(p.axis, -2);
  EXPECT_FALSE(p.flatten);
  EXPECT_TRUE(p.exclusive);
  EXPECT_FALSE(p.reverse);
  EXPECT_EQ(h.op()->OpDebugName(), "cumsum");

  // Flattening gives 2 x 3 x 4 = 24 elements in one dimension, and the LoD is still passed on
  // unchanged.
  std::vector<OpCase> cases = {
      {"flatten",
       Cumsum(0).SetBool("flatten", true),
       {{"x", {2, 3, 4}, kLoD}, {"out", {}}},
       {{"out", {24}, kLoD}}},
  };
  // Runs through the whole valid range for rank 3, from -3 to 2, and the shape stays the same for
  // each.
  for (int axis = -3; axis < 3; ++axis) {
    cases.push_back({"axis " + std::to_string(axis),
                     Cumsum(axis),
                     {{"x", {2, 3, 4}, kLoD}, {"out", {}}},
                     {{"out", {2, 3, 4}, kLoD}}});
  }
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(CumsumOpDeathTest, Refusals) {
  // Axes 3 and -4 lie one step outside the range on either side. The second shows that "flatten"
  // does not lift the range check, which still uses the rank of x before flattening.
  const std::vector<OpCase> cases = {
      {"axis 3",
       Cumsum(3),
       {{"x", {2, 3, 4}}, {"out", {}}},
       {},
       {},
       "Check failed: param_.axis >= -static_cast<int>(x_rank) && param_.axis < "
       "static_cast<int>(x_rank): axis: 3, x_dims: {2,3,4}"},
      {"axis -4 with flatten",
       Cumsum(-4).SetBool("flatten", true),
       {{"x", {2, 3, 4}}, {"out", {}}},
       {},
       {},
       "axis: -4, x_dims: {2,3,4}"},
      {"missing X", Cumsum(0), {{"out", {}}}, {}, {}, "Check failed: param_.X: "},
      {"missing Out", Cumsum(0), {{"x", {2}}}, {}, {}, "Check failed: param_.Out: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
