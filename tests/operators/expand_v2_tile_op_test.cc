// expand_v2 and tile: target shapes and repeat counts from a tensor, a list
// of tensors or the attribute, in that precedence; the inferred shapes and
// LoD; the fatal lines of the shape inference, including overflow.
#include <gtest/gtest.h>

#include <vector>

#include "operators/expand_v2_op.h"
#include "operators/tile_op.h"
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

// Given as the last field of a TensorSpec where a tensor holds shapes or counts. Leaving it out
// makes a float tensor, which is rejected as a source.
constexpr PrecisionType kI32 = PrecisionType::kInt32;
constexpr PrecisionType kI64 = PrecisionType::kInt64;

// The list is a target shape, not a set of repeat counts: {2, 3, 4} is the wanted output itself.
mw::OpDef ExpandV2(std::vector<int32_t> shape) {
  return MakeOp("expand_v2").Input("X", {"x"}).Output("Out", {"y"}).SetInts("shape", shape);
}
// This overload leaves "repeat_times" out altogether, for the cases where no attribute exists. The
// one below adds it.
mw::OpDef Tile() { return MakeOp("tile").Input("X", {"x"}).Output("Out", {"y"}); }
mw::OpDef Tile(std::vector<int32_t> repeat_times) {
  return Tile().SetInts("repeat_times", repeat_times);
}

TEST(ExpandV2Op, OutputShapes) {
  const TensorSpec x31{"x", {3, 1}};
  const TensorSpec y{"y", {}};
  // Shapes line up at their last axes, so {3, 1} against {2, 3, 4} keeps the 3, stretches 1 to 4
  // and gains a leading 2. A target of -1 keeps the input extent, and on a new leading axis, where
  // there is none, it gives 1. The attribute {9, 9} matches none of the expected shapes, so a case
  // that fell back to it would fail. With both tensor sources bound, Shape {3, 7} wins over the
  // list {4, 5}.
  const std::vector<OpCase> cases = {
      {"leading axis", ExpandV2({2, 3, 4}), {x31, y}, {{"y", {2, 3, 4}}}},
      {"-1 keeps the extent", ExpandV2({-1, 3, -1}), {x31, y}, {{"y", {1, 3, 1}}}},
      {"Shape over the attribute",
       ExpandV2({9, 9}).Input("Shape", {"s"}),
       {x31, y, {"s", {2}, {}, {3, 5}, kI32}},
       {{"y", {3, 5}}}},
      {"int64 Shape",
       ExpandV2({9, 9}).Input("Shape", {"s"}),
       {x31, y, {"s", {2}, {}, {3, 2}, kI64}},
       {{"y", {3, 2}}}},
      {"Shape over the list",
       ExpandV2({9, 9}).Input("Shape", {"s"}).Input("expand_shapes_tensor", {"a", "b"}),
       {x31, y, {"s", {2}, {}, {3, 7}, kI32}, {"a", {1}, {}, {4}, kI32}, {"b", {1}, {}, {5}, kI32}},
       {{"y", {3, 7}}}},
      {"the list",
       ExpandV2({9, 9}).Input("expand_shapes_tensor", {"a", "b"}),
       {{"x", {1, 1}}, y, {"a", {1}, {}, {4}, kI32}, {"b", {1}, {}, {5}, kI32}},
       {{"y", {4, 5}}}},
      {"rank 0 and no target", ExpandV2({}), {{"x", {}}, y}, {{"y", {}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(ExpandV2Op, TheRecordWithTheRequiredArgumentsOnly) {
  OpHarness h(ExpandV2({2, 3}));
  h.AddTensor({"x", {3}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  const auto& p = h.KernelParam<operators::ExpandV2Param>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Out, h.tensor("y"));
  EXPECT_EQ(p.Shape, nullptr);
  EXPECT_TRUE(p.expand_shapes_tensor.empty());
  // The attribute lands in the record unchanged. The result of lining it up with X goes to the
  // output, not here.
  EXPECT_EQ(p.shape, std::vector<int>({2, 3}));
  EXPECT_EQ(h.op()->OpDebugName(), "expand_v2");
}

TEST(ExpandV2OpDeathTest, FatalLines) {
  const TensorSpec x23{"x", {2, 3}};
  const TensorSpec y{"y", {}};
  // The target needs at least as many axes as X, and no extent may shrink: {2, 2} fails on axis 1
  // because 2 is less than 3. The int64 value 1e10 is above 2147483647, so it is refused instead
  // of being cut down to int32. In the last case each extent of 2^30 fits int32 and two of them
  // multiply to 2^60, but the third brings the count to 2^90, beyond int64.
  const std::vector<OpCase> cases = {
      {"short target",
       ExpandV2({3}),
       {x23, y},
       {},
       {},
       "Check failed: (expand_shape.size() >= x_shape.size()): 1!>=2 "},
      {"smaller target",
       ExpandV2({2, 2}),
       {x23, y},
       {},
       {},
       "Check failed: (expand_shape[i] >= x_shape[i]): 2!>=3 "},
      {"missing X", ExpandV2({2, 3}), {y}, {}, {}, "Check failed: var: No var found for x"},
      {"missing Shape",
       ExpandV2({2, 3}).Input("Shape", {"s"}),
       {x23, y},
       {},
       {},
       "Check failed: var: No var found for s"},
      {"Shape without data",
       ExpandV2({2, 3}).Input("Shape", {"s"}),
       {x23, y, {"s", {2}, {}, {}, kI32}},
       {},
       {},
       "the tensor Shape has no data"},
      {"float list tensor",
       ExpandV2({2, 3}).Input("expand_shapes_tensor", {"a"}),
       {x23, y, {"a", {1}, {}, {2}}},
       {},
       {},
       "the tensor expand_shapes_tensor must hold int32 or int64 values, not float"},
      {"int64 value outside int32",
       ExpandV2({2, 3}).Input("Shape", {"s"}),
       {x23, y, {"s", {2}, {}, {2, 1e10}, kI64}},
       {},
       {},
       "is outside the int32 range"},
      {"overflowing element count",
       ExpandV2({1 << 30, 1 << 30, 1 << 30}),
       {{"x", {1}}, y},
       {},
       {},
       "the expanded shape of expand_v2 has too many elements"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(TileOp, OutputShapesAndLoD) {
  // "x" and "y" start with different offsets, so each case shows whether the LoD of X was copied
  // or the output kept its own {0, 7}.
  const TensorSpec x{"x", {2, 3}, {{0, 1, 2}}};
  const TensorSpec y{"y", {}, {{0, 7}}};
  // Counts line up with the last axes. An axis that lacks either a count or an input extent comes
  // out as -1: {2} on {2, 3} gives {-1, 6}, and {2, 1, 1} gives {-1, 2, 3}. The LoD is copied in
  // the two cases where the first axis has a count of 1, since the rows then stay as they were. In
  // the others the output keeps {0, 7}.
  const std::vector<OpCase> cases = {
      {"both axes", Tile({2, 2}), {x, y}, {{"y", {4, 6}, {{0, 7}}}}},
      {"first axis kept: the LoD follows", Tile({1, 2}), {x, y}, {{"y", {2, 6}, {{0, 1, 2}}}}},
      {"short list", Tile({2}), {x, y}, {{"y", {-1, 6}, {{0, 7}}}}},
      {"long list", Tile({2, 1, 1}), {x, y}, {{"y", {-1, 2, 3}, {{0, 7}}}}},
      {"no counts", Tile(), {x, y}, {{"y", {-1, -1}, {{0, 7}}}}},
      {"RepeatTimes over the attribute",
       Tile({3, 3}).Input("RepeatTimes", {"r"}),
       {x, y, {"r", {2}, {}, {2, 1}, kI32}},
       {{"y", {4, 3}, {{0, 7}}}}},
      {"the list over the attribute",
       Tile({3, 3}).Input("repeat_times_tensor", {"a", "b"}),
       {x, y, {"a", {1}, {}, {1}, kI32}, {"b", {1}, {}, {4}, kI64}},
       {{"y", {2, 12}, {{0, 1, 2}}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(TileOp, ReadsTheCountsAtEveryInference) {
  // The attribute {5} is a decoy: once RepeatTimes is bound it must influence neither the record
  // nor the shape.
  OpHarness h(Tile({5}).Input("RepeatTimes", {"r"}));
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"y", {}});
  h.AddTensor({"r", {2}, {}, {2, 3}, kI32});
  ASSERT_TRUE(h.Attach());
  // Held as a reference so that the same record can be looked at again after two inferences, to
  // show that they write no counts into it.
  const auto& kernel_copy = h.KernelParam<operators::TileParam>();
  EXPECT_TRUE(kernel_copy.repeat_times.empty());  // the attribute is not read
  EXPECT_EQ(kernel_copy.RepeatTimes, h.tensor("r"));
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({4, 9}));
  // The operator's own record is checked as well as the one the kernel sees. The static_cast is
  // unchecked and relies on the definition being of type "tile".
  const auto* op = static_cast<const operators::TileOp*>(h.op());
  EXPECT_TRUE(op->param().repeat_times.empty()) << "nothing is stored in the record";
  // Only a value changes while every shape stays the same. Reusing a result because the input
  // shapes are unchanged would leave {4, 9}, but the right answer is now {2 * 3, 3 * 3} = {6, 9}.
  h.tensor("r")->mutable_data<int32_t>()[0] = 3;
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({6, 9}));
  EXPECT_TRUE(kernel_copy.repeat_times.empty());
  EXPECT_EQ(h.op()->OpDebugName(), "tile");
}

TEST(TileOp, UnboundX) {
  // Unlike expand_v2, where a missing X is fatal, tile reports it as an ordinary error. The text
  // therefore stands in the fifth field and not in the sixth, which holds fatal messages.
  const std::vector<OpCase> cases = {
      {"missing X", Tile({2}), {{"y", {}}}, {}, {"param_.X test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(TileOpDeathTest, FatalLines) {
  const TensorSpec y{"y", {}};
  // The condition requires counts above 0, so 0 fails while 1 is valid and means that the axis is
  // kept. The rank of X must be from 1 to 6, and the number of counts has its own limit of 6,
  // tested here with an X of rank 1. The extent 2^40 times 2^30 is 2^70, past the int64 limit, and
  // the message prints both factors. The int64_t{1} is needed because shifting a 32-bit int by 40
  // is undefined. A missing tensor in the list is fatal, although a missing X is not.
  const std::vector<OpCase> cases = {
      {"count 0",
       Tile({0}),
       {{"x", {2, 3}}, y},
       {},
       {},
       "Check failed: (repeat_times[i] > 0): 0!>0 Every element of the input 'repeat_times' for "
       "tile op must be greater than 1, but the value given is "},
      {"rank 7",
       Tile({2}),
       {{"x", {1, 1, 1, 1, 1, 1, 1}}, y},
       {},
       {},
       "Check failed: (x_dims.size() <= 6): 7!<=6 The rank of the input 'x' for tile op must not "
       "be greater than 6, but the value received is 7"},
      {"rank 0",
       Tile({2}),
       {{"x", {}}, y},
       {},
       {},
       "Check failed: (x_dims.size() >= 1): 0!>=1 The rank of the input 'x' for tile op must be "
       "positive integers, but the value received is 0"},
      {"seven counts",
       Tile({1, 1, 1, 1, 1, 1, 1}),
       {{"x", {2}}, y},
       {},
       {},
       "Check failed: (repeat_times.size() <= 6): 7!<=6 The size of the shape of input "
       "'repeat_times' for tile op must not be greater than 6, but the value received is 7"},
      {"overflowing extent",
       Tile({1 << 30}),
       {{"x", {int64_t{1} << 40}}, y},
       {},
       {},
       "the tiled extent 1099511627776 x 1073741824 overflows"},
      {"missing list tensor",
       Tile().Input("repeat_times_tensor", {"a"}),
       {{"x", {2}}, y},
       {},
       {},
       "Check failed: var: No var found for a"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
