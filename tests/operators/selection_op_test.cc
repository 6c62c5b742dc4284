// where_index, one_hot, one_hot_v2, where and unique_with_counts: output
// shapes and LoDs, the records with their defaults, the depth and dtype
// rules of one_hot, the rank and dims checks and the order of where's two
// messages.
#include <gtest/gtest.h>

#include <vector>

#include "operators/params/selection.h"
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

// Output spec shared by the single-output cases below. It starts with empty dims, so the shape a
// case expects on y has to come from the operator.
const TensorSpec kOut{"y", {}};

mw::OpDef WhereIndex() { return MakeOp("where_index").Input("Condition", {"c"}).Output("Out", {"y"}); }

TEST(WhereIndexOp, OutSizedForEveryElement) {
  // Out has one row per element of Condition and one column per dimension: {2, 3} gives 2 * 3 = 6
  // rows and 2 columns, {5} gives {5, 1}. With a zero extent the row count is 0, but the column
  // count still follows the rank, so {0, 4} gives {0, 2}.
  const std::vector<OpCase> cases = {
      {"[2, 3]", WhereIndex(), {{"c", {2, 3}}, kOut}, {{"y", {6, 2}}}},
      {"[5]", WhereIndex(), {{"c", {5}}, kOut}, {{"y", {5, 1}}}},
      {"empty", WhereIndex(), {{"c", {0, 4}}, kOut}, {{"y", {0, 2}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(WhereIndex());
  h.AddTensor({"c", {2}});
  h.AddTensor(kOut);
  // The record is read only after Attach has succeeded; ASSERT_TRUE leaves the test here if it did
  // not.
  ASSERT_TRUE(h.Attach());
  const operators::WhereIndexParam& p = h.KernelParam<operators::WhereIndexParam>();
  EXPECT_EQ(p.input, h.tensor("c"));
  EXPECT_EQ(p.output, h.tensor("y"));
  EXPECT_EQ(h.op()->OpDebugName(), "where_index_op");
}

// The DeathTest suffix makes googletest run this suite ahead of the ordinary ones.
TEST(WhereIndexOpDeathTest, RankZeroAndMissingVariables) {
  // The last field of a case holds the fatal text to expect. Empty dims mean rank 0, which is why
  // the first message compares 0 with 1. The other two cases each leave one variable out, and the
  // message names the variable, not the argument it is bound to.
  const std::vector<OpCase> cases = {
      {"rank 0", WhereIndex(), {{"c", {}}, kOut}, {}, {},
       "Check failed: (param_.input->dims().size() >= 1): 0!>=1 "},
      {"no condition", WhereIndex(), {kOut}, {}, {},
       "Check failed: scope->FindVar(input): No var found for c"},
      {"no output", WhereIndex(), {{"c", {2}}}, {}, {},
       "Check failed: scope->FindVar(output): No var found for y"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Builds either one_hot variant. A depth of 0 or less leaves the "depth" attribute out altogether,
// which the tests use to reach the depth tensor and the missing-depth refusal; dtype is set in
// both cases.
mw::OpDef OneHot(const std::string& type, int depth = 10) {
  mw::OpDef op = MakeOp(type).Input("X", {"x"}).Output("Out", {"y"}).SetInt("dtype", 5);
  return depth > 0 ? op.SetInt("depth", depth) : op;
}

TEST(OneHotOp, OutputShapes) {
  const LoD lod = {{0, 1, 4}};
  // one_hot replaces the trailing 1 of X with the depth, so {4, 1} becomes {4, 10}, while
  // one_hot_v2 appends it, so {4} becomes {4, 10}. With only a depth tensor the last extent is -1,
  // even though the spec for d carries a 4. A missing X is a soft check with its own message here,
  // not a fatal refusal.
  const std::vector<OpCase> cases = {
      {"one_hot [4, 1]", OneHot("one_hot"), {{"x", {4, 1}, lod}, kOut}, {{"y", {4, 10}, lod}}},
      {"one_hot [2, 3, 1]", OneHot("one_hot"), {{"x", {2, 3, 1}}, kOut}, {{"y", {2, 3, 10}}}},
      {"one_hot_v2 [4]", OneHot("one_hot_v2"), {{"x", {4}, lod}, kOut}, {{"y", {4, 10}, lod}}},
      {"one_hot_v2 [2, 3]", OneHot("one_hot_v2"), {{"x", {2, 3}}, kOut}, {{"y", {2, 3, 10}}}},
      {"depth tensor only", OneHot("one_hot_v2", 0).Input("depth_tensor", {"d"}),
       {{"x", {2}}, {"d", {1}, {}, {4}, PrecisionType::kInt32}, kOut}, {{"y", {2, -1}}}},
      {"no X", OneHot("one_hot"), {kOut}, {}, {"param_.X test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(OneHotOp, RecordWithRequiredArgumentsAndOptionalOnes) {
  for (const std::string type : {"one_hot", "one_hot_v2"}) {
    SCOPED_TRACE(type);
    {
      // First pass: only the required arguments are given, so depth_tensor must be null and
      // allow_out_of_range must fall back to false.
      OpHarness h(OneHot(type, 3));
      h.AddTensor({"x", {2, 1}});
      h.AddTensor(kOut);
      ASSERT_TRUE(h.Attach());
      const operators::OneHotParam& p = h.KernelParam<operators::OneHotParam>();
      EXPECT_EQ(p.X, h.tensor("x"));
      EXPECT_EQ(p.depth_tensor, nullptr);
      EXPECT_EQ(p.Out, h.tensor("y"));
      EXPECT_EQ(p.depth, 3);
      EXPECT_EQ(p.dtype, 5);
      EXPECT_FALSE(p.allow_out_of_range);
      EXPECT_EQ(h.op()->OpDebugName(), type);
    }
    // Second pass: the attribute is left out and the tensor bound, so the record must hold the
    // tensor pointer next to the default depth of -1.
    OpHarness h(OneHot(type, 0).Input("depth_tensor", {"d"}).SetBool("allow_out_of_range", true));
    h.AddTensor({"x", {2, 1}});
    h.AddTensor({"d", {1}, {}, {4}, PrecisionType::kInt32});
    h.AddTensor(kOut);
    ASSERT_TRUE(h.Attach());
    const operators::OneHotParam& p = h.KernelParam<operators::OneHotParam>();
    EXPECT_EQ(p.depth_tensor, h.tensor("d"));
    EXPECT_EQ(p.depth, -1);
    EXPECT_TRUE(p.allow_out_of_range);
  }
}

TEST(OneHotOpDeathTest, RankLastExtentAndDepth) {
  // one_hot needs rank 2 or more and a last extent of 1, because that extent is the one it
  // replaces; {4} fails the first rule and {4, 2} the second. The dtype case builds its
  // description by hand, since OneHot() sets dtype on whatever it returns, and it supplies a depth
  // so that only dtype is lacking.
  const std::vector<OpCase> cases = {
      {"one_hot on a rank-1 X", OneHot("one_hot"), {{"x", {4}}, kOut}, {}, {},
       "Check failed: (out_dims.size() >= 2): 1!>=2 "},
      {"one_hot on X not ending in 1", OneHot("one_hot"), {{"x", {4, 2}}, kOut}, {}, {},
       "Check failed: (out_dims.back() == 1): 2!==1 one_hot needs an X whose last extent is 1"},
      {"no depth at all", OneHot("one_hot_v2", 0), {{"x", {4}}, kOut}, {}, {},
       "one_hot_v2 needs a \"depth\" attribute or a \"depth_tensor\" input"},
      {"no dtype", MakeOp("one_hot").Input("X", {"x"}).Output("Out", {"y"}).SetInt("depth", 2),
       {{"x", {4, 1}}, kOut}, {}, {}, "dtype"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Y is bound to the variable yy because y already names the output in kOut.
mw::OpDef Where() {
  return MakeOp("where")
      .Input("X", {"x"})
      .Input("Y", {"yy"})
      .Input("Condition", {"c"})
      .Output("Out", {"y"});
}

TEST(WhereOp, OutTakesTheShapeAndPrecisionOfX) {
  ExpectOpCase({"[2, 3]", Where(), {{"x", {2, 3}}, {"yy", {2, 3}}, {"c", {2, 3}}, kOut},
                {{"y", {2, 3}}}});
  // An unbound Condition is reported by a soft check, so this case expects a message in the fifth
  // field and no shapes.
  ExpectOpCase({"no Condition", Where(), {{"x", {2, 3}}, {"yy", {2, 3}}, kOut}, {},
                {"param_.condition test error!"}});
  OpHarness h(Where());
  // X and Y are kInt64 and Condition is kBool, so the precision asserted on y can be traced to X
  // and not to Condition.
  h.AddTensor({"x", {2}, {}, {}, PrecisionType::kInt64});
  h.AddTensor({"yy", {2}, {}, {}, PrecisionType::kInt64});
  h.AddTensor({"c", {2}, {}, {}, PrecisionType::kBool});
  h.AddTensor(kOut);
  ASSERT_TRUE(h.Attach());
  EXPECT_TRUE(h.op()->InferType());
  EXPECT_EQ(h.tensor("y")->precision(), PrecisionType::kInt64);
  const operators::WhereParam& p = h.KernelParam<operators::WhereParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.y, h.tensor("yy"));
  EXPECT_EQ(p.condition, h.tensor("c"));
  EXPECT_EQ(p.out, h.tensor("y"));
  EXPECT_EQ(h.op()->OpDebugName(), "where_op");
}

TEST(WhereOpDeathTest, XAndYFirstThenCondition) {
  // In the second case X disagrees with both Y and Condition, {2, 3} against {3, 2}, and the
  // message must be the one about Y. Swapping the two checks in the operator would break this
  // case, while the first one would still pass.
  const std::vector<OpCase> cases = {
      {"condition differs", Where(), {{"x", {2, 3}}, {"yy", {2, 3}}, {"c", {3, 2}}, kOut}, {}, {},
       "Check failed: (x_dims == cond_dims): {2,3}!=={3,2} The dims of Inputs(Condition) and "
       "Inputs(X) should be same. But received Condition's shape is{3,2}, X's shape is {2,3}"},
      {"y and condition differ", Where(), {{"x", {2, 3}}, {"yy", {3, 2}}, {"c", {3, 2}}, kOut}, {},
       {},
       "Check failed: (x_dims == y_dims): {2,3}!=={3,2} The dims of Inputs(X) and Inputs(Y) "
       "should be same. But received X's shape is {2,3}, Y's shape is [%s]{3,2}"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

mw::OpDef Unique() {
  return MakeOp("unique_with_counts")
      .Input("X", {"x"})
      .Output("Out", {"y"})
      .Output("Index", {"i"})
      .Output("Count", {"n"});
}

TEST(UniqueWithCountsOp, OutputsSizedLikeX) {
  OpHarness h(Unique());
  h.AddTensor({"x", {7}, {}, {}, PrecisionType::kInt64});
  // The three outputs start without dims, so the {7} asserted later must come from InferShape.
  for (const char* name : {"y", "i", "n"}) h.AddTensor({name, {}});
  ASSERT_TRUE(h.Attach());
  // The steps run by hand here because the test looks at shapes, precision and record on the same
  // harness; the shape check has to pass before shapes are inferred.
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_TRUE(h.op()->InferType());
  // X has 7 entries and all three outputs get 7, whatever values X holds, since its spec lists
  // none.
  for (const char* name : {"y", "i", "n"}) EXPECT_EQ(h.dims(name), DDim({7})) << name;
  EXPECT_EQ(h.tensor("y")->precision(), PrecisionType::kInt64);
  const operators::UniqueWithCountsParam& p = h.KernelParam<operators::UniqueWithCountsParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Out, h.tensor("y"));
  EXPECT_EQ(p.Index, h.tensor("i"));
  EXPECT_EQ(p.Count, h.tensor("n"));
  EXPECT_EQ(h.op()->OpDebugName(), "unique_with_counts");
}

TEST(UniqueWithCountsOpDeathTest, EveryArgumentMustBeBound) {
  const TensorSpec x{"x", {3}};
  // Each case leaves one variable out and binds the other three, so the message can only be about
  // the argument the case is named after.
  const std::vector<OpCase> cases = {
      {"X", Unique(), {{"y", {}}, {"i", {}}, {"n", {}}}, {}, {},
       "Check failed: param_.X: Input(X) of UniqueWithCountsOp should not be null."},
      {"Index", Unique(), {x, {"y", {}}, {"n", {}}}, {}, {},
       "Check failed: param_.Index: Output(Index) of UniqueWithCountsOp should not be null."},
      {"Count", Unique(), {x, {"y", {}}, {"i", {}}}, {}, {},
       "Check failed: param_.Count: Output(Count) of UniqueWithCountsOp should not be null."},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
