// squeeze, squeeze2, unsqueeze and unsqueeze2: shape tables, XShape, the
// round trip, and the shape cache of unsqueeze.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/squeeze_op.h"
#include "operators/unsqueeze_op.h"
#include "tests/support/log_recorder.h"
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

constexpr PrecisionType kI32 = PrecisionType::kInt32;
constexpr PrecisionType kI64 = PrecisionType::kInt64;

// Leaves the axes attribute absent, which differs from an empty list being set: squeeze without it
// drops the axes of extent 1, while unsqueeze without it and without an axes tensor stops with
// "Input axis error".
mw::OpDef Op(const std::string& type) { return MakeOp(type).Input("X", {"x"}).Output("Out", {"y"}); }
mw::OpDef Squeeze(std::vector<int32_t> axes) { return Op("squeeze").SetInts("axes", axes); }
mw::OpDef Unsqueeze(std::vector<int32_t> axes) { return Op("unsqueeze").SetInts("axes", axes); }

TEST(SqueezeOp, RemovesAxesOfExtentOne) {
  const TensorSpec x{"x", {1, 3, 1, 5}, {{0, 1}}};
  const TensorSpec y{"y", {}};
  // Axes refer to the input's own rank, not to the shape left by earlier axes. For {1, 3, 1, 5},
  // -2 becomes 2 and leaves {1, 3, 5}. In {0, -4, 2}, -4 becomes 0 again, so the repeat changes
  // nothing and axes 0 and 2 go, leaving {3, 5}. A named axis whose extent is not 1 is kept
  // without an error.
  const std::vector<OpCase> cases = {
      {"all", Op("squeeze"), {x, y}, {{"y", {3, 5}}}},
      {"empty axes", Squeeze({}), {x, y}, {{"y", {3, 5}}}},
      {"first", Squeeze({0}), {x, y}, {{"y", {3, 1, 5}}}},
      {"negative", Squeeze({-2}), {x, y}, {{"y", {1, 3, 5}}}},
      {"extent 3 stays", Squeeze({1}), {x, y}, {{"y", {1, 3, 1, 5}}}},
      {"repeated", Squeeze({0, -4, 2}), {x, y}, {{"y", {3, 5}}}},
      {"everything", Op("squeeze"), {{"x", {1, 1}}, y}, {{"y", {}}}},
      {"rank above nine", Op("squeeze"), {{"x", {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3}}, y},
       {{"y", {2, 3}}}},
      {"rank above nine, last axis", Squeeze({11}),
       {{"x", {2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1}}, y},
       {{"y", {2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}}}},
      {"squeeze2 with XShape", Op("squeeze2").Output("XShape", {"xs"}), {{"x", {1, 3}}, y, {"xs", {}}},
       {{"y", {3}}, {"xs", {0, 1, 3}}}},
  };
  // In the squeeze2 row XShape is the input shape behind a leading 0: {1, 3} gives {0, 1, 3}, one
  // rank more than x.
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(SqueezeOp, Squeeze2WithoutXShapeSaysSoOnceAndWorksAsSqueeze) {
  OpHarness h(Op("squeeze2"));
  // Int64 is set on x alone, so the type found on y further down can only have come from
  // InferType.
  h.AddTensor({"x", {1, 4}, {}, {}, kI64});
  h.AddTensor({"y", {}});
  // The recorder must exist before Attach, because the message counted right after it is logged
  // there.
  test::LogRecorder log;
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(log.Count("MorvikZentV2.12 remove XShape OutputTensor for SqueezeOp."), 1);
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({4}));
  EXPECT_TRUE(h.op()->InferType());
  EXPECT_EQ(h.tensor("y")->precision(), kI64);
  EXPECT_EQ(h.KernelParam<operators::SqueezeParam>().XShape, nullptr);
  EXPECT_EQ(h.op()->OpDebugName(), "squeeze2");
}

TEST(SqueezeOpDeathTest, AxesOutOfRange) {
  const TensorSpec x{"x", {1, 3, 1, 5}};
  const TensorSpec y{"y", {}};
  // For rank 4 the valid axes are -4 to 3. The negative case prints the axis after the rank is
  // added, -5 + 4 = -1, so the expected text shows -1 and not -5.
  const std::vector<OpCase> cases = {
      {"beyond the rank", Squeeze({4}), {x, y}, {}, {},
       "Check failed: (a < static_cast<int>(param_.X->dims().size())): 4!<4 The squeeze axis "
       "should be less than input tensor's rank."},
      {"negative beyond the rank", Squeeze({-5}), {x, y}, {}, {},
       "Check failed: (current >= 0): -1!>=0 Invalid axis, the negative axis is out of range."},
      {"no input", MakeOp("squeeze").Input("X", {"nope"}).Output("Out", {"y"}), {y}, {}, {},
       "Check failed: param_.X: Input(X) of SqueezeOp should not be null."},
      {"no output", MakeOp("squeeze").Input("X", {"x"}).Output("Out", {"nope"}), {x}, {}, {},
       "Check failed: param_.Out: Output(Out) of SqueezeOp should not be null."},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(SqueezeOpDeathTest, AxisBeyondALaterLowerRank) {
  // The shape check sees the first input only.
  OpHarness h(Squeeze({3}));
  // Axis 3 is valid here: it names the last of four extents, which is 1.
  h.AddTensor({"x", {2, 3, 4, 1}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({2, 3, 4}));
  // The rank falls from 4 to 2 after CheckShape has passed, so axis 3 no longer exists. InferShape
  // has to test the bound itself, as it can run again on a resized input without a new CheckShape.
  h.tensor("x")->Resize({2, 1});
  // EXPECT_DEATH takes a regular expression, so the parentheses of the message are escaped.
  EXPECT_DEATH(h.InferShape(),
               "Check failed: \\(current < rank\\): 3!<2 The squeeze axis should be less than "
               "input tensor's rank.");
}

TEST(UnsqueezeOp, InsertsAxesFromAttributeOrTensors) {
  const TensorSpec x{"x", {3, 4}};
  const TensorSpec y{"y", {}};
  // Positions apply one after another, each to the shape the previous ones left. {0, 3} turns {3,
  // 4} into {1, 3, 4}, where 3 is the end, and then into {1, 3, 4, 1}. A negative position counts
  // from the current rank plus one: -1 on rank 2 is 2, which appends, and after one insertion it
  // is 3. Reordering the list can therefore change the result or make a position invalid.
  const std::vector<OpCase> cases = {
      {"two positions", Unsqueeze({0, 3}), {x, y}, {{"y", {1, 3, 4, 1}}}},
      {"last", Unsqueeze({-1}), {x, y}, {{"y", {3, 4, 1}}}},
      {"twice in front", Unsqueeze({0, 0}), {x, y}, {{"y", {1, 1, 3, 4}}}},
      {"shifts an inserted axis", Unsqueeze({1, 1}), {x, y}, {{"y", {3, 1, 1, 4}}}},
      {"negative after insertion", Unsqueeze({0, -1}), {x, y}, {{"y", {1, 3, 4, 1}}}},
      {"rank six", Unsqueeze({0, 1, 2, 3}), {x, y}, {{"y", {1, 1, 1, 1, 3, 4}}}},
      {"axes tensor", Op("unsqueeze").Input("AxesTensor", {"a"}),
       {x, y, {"a", {1}, {}, {1}, kI32}}, {{"y", {3, 1, 4}}}},
      {"int64 axes tensor", Op("unsqueeze").Input("AxesTensor", {"a"}),
       {x, y, {"a", {2}, {}, {0, -1}, kI64}}, {{"y", {1, 3, 4, 1}}}},
      {"attribute over tensor", Unsqueeze({2}).Input("AxesTensor", {"a"}),
       {x, y, {"a", {1}, {}, {0}, kI32}}, {{"y", {3, 4, 1}}}},
      {"tensor list", Op("unsqueeze").Input("AxesTensorList", {"a", "b"}),
       {x, y, {"a", {1}, {}, {0}, kI32}, {"b", {1}, {}, {3}, kI64}}, {{"y", {1, 3, 4, 1}}}},
  };
  // When both sources are present the attribute wins: 2 gives {3, 4, 1}, whereas the tensor's 0
  // would have given {1, 3, 4}. A tensor list supplies one position per tensor, in list order, and
  // may mix int32 and int64.
  for (const OpCase& c : cases) ExpectOpCase(c);

  OpHarness h2(MakeOp("unsqueeze2").Input("X", {"x"}).Output("Out", {"y"}).Output("XShape", {"xs"})
                   .SetInts("axes", {1}));
  h2.AddTensor(x);
  h2.AddTensor(y);
  h2.AddTensor({"xs", {}});
  ASSERT_TRUE(h2.Attach());
  ASSERT_TRUE(h2.CheckShape());
  h2.InferShape();
  EXPECT_EQ(h2.dims("y"), DDim({3, 1, 4}));
  // As with squeeze2, the input dims follow a leading 0, so rank 2 becomes rank 3.
  EXPECT_EQ(h2.dims("xs"), DDim({0, 3, 4}));
  EXPECT_EQ(h2.op()->OpDebugName(), "unsqueeze2");
}

TEST(UnsqueezeOpDeathTest, RankAndRangeChecks) {
  const TensorSpec x{"x", {3, 4}};
  const TensorSpec y{"y", {}};
  // Six is the highest output rank accepted; five extents plus two positions make 7. Position 3
  // fails on rank 2 because only 0 to 2 are allowed there, 2 being the end. Position -4 becomes -4
  // + 2 + 1 = -1 and fails on the other side.
  const std::vector<OpCase> cases = {
      {"rank seven", Unsqueeze({0, 1}), {{"x", {2, 3, 4, 5, 6}}, y}, {}, {},
       "Check failed: (output_size <= 6): 7!<=6 The output tensor's rank should be less than 6."},
      {"beyond the current rank", Unsqueeze({3}), {x, y}, {}, {},
       "Check failed: (cur >= 0) && (cur <= cur_output_size): The unsqueeze dims must be within "
       "range of current rank."},
      {"negative beyond", Unsqueeze({-4}), {x, y}, {}, {},
       "Check failed: (cur >= 0) && (cur <= cur_output_size): "},
      {"no positions", Op("unsqueeze"), {x, y}, {}, {}, "Input axis error"},
      {"no list variable", Op("unsqueeze").Input("AxesTensorList", {"nope"}), {x, y}, {}, {},
       "Check failed: AxesTensorList: No var found for nope"},
      {"axes tensor without data", Op("unsqueeze").Input("AxesTensor", {"a"}),
       {x, y, {"a", {1}, {}, {}, kI32}}, {}, {}, "the tensor AxesTensor has no data"},
      {"float axes tensor", Op("unsqueeze").Input("AxesTensor", {"a"}),
       {x, y, {"a", {1}, {}, {1}}}, {}, {},
       "the tensor AxesTensor must hold int32 or int64 values, not float"},
      {"empty list tensor", Op("unsqueeze").Input("AxesTensorList", {"a"}),
       {x, y, {"a", {0}, {}, {}, kI32}}, {}, {},
       "0!>=1 the tensor AxesTensorList holds too few elements"},
      {"no output", MakeOp("unsqueeze").Input("X", {"x"}).Output("Out", {"nope"}), {x}, {}, {},
       "Check failed: param_.Out: Output(Out) of UnsqueezeOp should not be null."},
  };
  // The tensor cases differ in what is missing: one has an extent but no values, one holds floats
  // because its spec names no precision, and one has extent 0 and so no first element to read.
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(UnsqueezeOp, NoShapeCacheWhilePositionsComeFromATensor) {
  struct Case {
    std::string label;
    mw::OpDef op;
    bool cached;
  };
  // The cache may be used only if the input shape alone decides the output shape. That holds for a
  // fixed attribute, even with an axes tensor also listed, but not for positions read from a
  // tensor.
  const std::vector<Case> cases = {
      {"attribute", Unsqueeze({0}), true},
      {"attribute over tensor", Unsqueeze({0}).Input("AxesTensor", {"a"}), true},
      {"axes tensor", Op("unsqueeze").Input("AxesTensor", {"a"}), false},
      {"tensor list", Op("unsqueeze").Input("AxesTensorList", {"a"}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OpHarness h(c.op);
    h.AddTensor({"x", {3, 4}});
    h.AddTensor({"y", {}});
    // Bound in all four cases, though the first op does not read it, so that the later write to
    // "a" is valid in each.
    h.AddTensor({"a", {1}, {}, {0}, kI32});
    ASSERT_TRUE(h.Attach());
    // Attach has already settled where the positions come from, so the answer is available before
    // any inference.
    EXPECT_EQ(h.op()->UsesShapeCache(), c.cached);
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("y"), DDim({1, 3, 4}));
    // A new position with the same input shape.
    h.tensor("a")->mutable_data<int32_t>()[0] = 2;
    // x is still {3, 4}, so a cache keyed on it would give {1, 3, 4} again. The uncached cases
    // must read the new position 2 and append instead. The attribute cases keep {1, 3, 4} because
    // their position is still 0.
    h.InferShape();
    EXPECT_EQ(h.dims("y"), c.cached ? DDim({1, 3, 4}) : DDim({3, 4, 1}));
  }
}

TEST(SqueezeUnsqueeze, RoundTripRestoresTheShape) {
  struct Case {
    std::vector<int64_t> dims;
    std::vector<int32_t> axes;
  };
  // No input here has an extent of 1. The loop below finds the inserted axes by that extent, so a
  // 1 in the input would be squeezed away too and the round trip would fail.
  const std::vector<Case> cases = {
      {{3, 4}, {0, 3}}, {{5}, {-1}}, {{2, 3, 4}, {1}}, {{7}, {0, 0, 0}}, {{}, {0}},
  };
  for (const Case& c : cases) {
    OpHarness up(Unsqueeze(c.axes));
    up.AddTensor({"x", c.dims});
    up.AddTensor({"y", {}});
    ASSERT_TRUE(up.Attach());
    ASSERT_TRUE(up.CheckShape());
    up.InferShape();
    const DDim expanded = up.dims("y");
    // A repeated position still adds an axis each time: {7} with {0, 0, 0} becomes {1, 1, 1, 7},
    // rank 1 + 3 = 4.
    EXPECT_EQ(expanded.size(), c.dims.size() + c.axes.size());

    // Squeezing the inserted axes gives the input back.
    std::vector<int32_t> inserted;
    // The indices are taken from the full expanded shape and passed in one list, which works
    // because squeeze reads its axes against the input's rank. For {1, 1, 1, 7} the list is {0, 1,
    // 2}.
    for (size_t i = 0; i < expanded.size(); ++i) {
      if (expanded[i] == 1) inserted.push_back(static_cast<int32_t>(i));
    }
    OpHarness down(Squeeze(inserted));
    down.AddTensor({"x", expanded.data()});
    down.AddTensor({"y", {}});
    ASSERT_TRUE(down.Attach());
    ASSERT_TRUE(down.CheckShape());
    down.InferShape();
    // The rank 0 case goes through {1} and must return to an empty shape, not stay at {1}.
    EXPECT_EQ(down.dims("y"), DDim(c.dims)) << expanded.ToString();
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
