// expand and expand_as: repeat counts from the attribute, the ExpandTimes
// tensor or the tensor list; rank and count checks; output precision.
#include <gtest/gtest.h>

#include <vector>

#include "operators/expand_as_op.h"
#include "operators/expand_op.h"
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

// Used as the last field of a TensorSpec. A spec without it holds floats, which the case with
// float list tensors below relies on.
constexpr PrecisionType kI32 = PrecisionType::kInt32;
constexpr PrecisionType kI64 = PrecisionType::kInt64;

// The attribute is always set, also where a tensor supplies the counts. Those cases pass {1, 1},
// which would leave the shape at {2, 3}, so reading the wrong source shows at once.
mw::OpDef Expand(std::vector<int32_t> times) {
  return MakeOp("expand").Input("X", {"x"}).Output("Out", {"y"}).SetInts("expand_times", times);
}
// There are no counts to pass: they follow from the shape of the target, and {1, 3} against {4, 3}
// means 4 and 1.
mw::OpDef ExpandAs() {
  return MakeOp("expand_as").Input("X", {"x"}).Input("target_tensor", {"t"}).Output("Out", {"y"});
}

TEST(ExpandOp, OutputShapes) {
  const TensorSpec x{"x", {2, 3}, {{0, 2}}};
  const TensorSpec y{"y", {}};
  // Each output extent is the input extent times its count, so {2, 3} with {3, 2} gives {6, 6}.
  // Where both tensor sources are bound, ExpandTimes {5, 1} gives {10, 3}, while the list {2, 2}
  // would have given {4, 6}. The plain list case mixes an int32 and an int64 tensor, so the type
  // is handled per tensor. Rank 6 is the highest rank accepted.
  const std::vector<OpCase> cases = {
      {"rows", Expand({2, 1}), {x, y}, {{"y", {4, 3}}}},
      {"columns", Expand({1, 3}), {x, y}, {{"y", {2, 9}}}},
      {"ExpandTimes over the attribute", Expand({1, 1}).Input("ExpandTimes", {"e"}),
       {x, y, {"e", {2}, {}, {3, 2}, kI32}}, {{"y", {6, 6}}}},
      {"int64 ExpandTimes", Expand({1, 1}).Input("ExpandTimes", {"e"}),
       {x, y, {"e", {2}, {}, {1, 4}, kI64}}, {{"y", {2, 12}}}},
      {"tensor list", Expand({1, 1}).Input("expand_times_tensor", {"a", "b"}),
       {x, y, {"a", {1}, {}, {2}, kI32}, {"b", {1}, {}, {2}, kI64}}, {{"y", {4, 6}}}},
      {"ExpandTimes over the list",
       Expand({1, 1}).Input("ExpandTimes", {"e"}).Input("expand_times_tensor", {"a", "b"}),
       {x, y, {"e", {2}, {}, {5, 1}, kI32}, {"a", {1}, {}, {2}, kI32}, {"b", {1}, {}, {2}, kI32}},
       {{"y", {10, 3}}}},
      {"rank 6", Expand({1, 1, 1, 1, 1, 2}), {{"x", {1, 1, 1, 1, 1, 3}}, y},
       {{"y", {1, 1, 1, 1, 1, 6}}}},
      {"expand_as", ExpandAs(), {{"x", {1, 3}}, {"t", {4, 3}}, y}, {{"y", {4, 3}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(ExpandOp, OutputPrecisionFollowsTheInput) {
  OpHarness h(Expand({2}));
  h.AddTensor({"x", {3}, {}, {}, kI64});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  // Precision is settled by InferType, separately from the shape. The "y" spec names no precision,
  // so the int64 found afterwards was taken from X.
  EXPECT_TRUE(h.op()->InferType());
  EXPECT_EQ(h.tensor("y")->precision(), kI64);
  const operators::ExpandParam& p = h.KernelParam<operators::ExpandParam>();
  EXPECT_EQ(p.expand_times, std::vector<int>{2});
  // With no tensor source named, the pointer is null and the list is empty, and the counts come
  // from the attribute alone.
  EXPECT_EQ(p.ExpandTimes, nullptr);
  EXPECT_TRUE(p.expand_times_tensor.empty());
  EXPECT_EQ(h.op()->OpDebugName(), "expand");
}

TEST(ExpandOpDeathTest, RankAndCountChecks) {
  const TensorSpec x{"x", {2, 3}};
  const TensorSpec y{"y", {}};
  const TensorSpec rank7{"x", {1, 1, 1, 1, 1, 1, 1}};
  // The rank 7 input with a single count breaks two rules, and the expected text fixes the order:
  // the rank limit is tested before the count. The tensor "without data" does have the shape {2}
  // but was given no values, so a matching count is not enough. In the float case the list has the
  // right length and only the element type is wrong. For expand_as, the target must have the same
  // rank as X, here 3 against 2.
  const std::vector<OpCase> cases = {
      {"count", Expand({2}), {x, y}, {}, {},
       "Check failed: (expand_size == x_dims_size): 1!==2 The number of expand_times size must "
       "be qual to the rank of Input(X)."},
      {"rank 7 before the count", Expand({2}), {rank7, y}, {}, {},
       "Check failed: (x_dims_size <= 6): 7!<=6 The rank of Input(X) must not be greater than 6."},
      {"ExpandTimes count", Expand({1, 1}).Input("ExpandTimes", {"e"}),
       {x, y, {"e", {3}, {}, {1, 1, 1}, kI32}}, {}, {}, "(expand_size == x_dims_size): 3!==2"},
      {"ExpandTimes without data", Expand({1, 1}).Input("ExpandTimes", {"e"}),
       {x, y, {"e", {2}, {}, {}, kI32}}, {}, {}, "the tensor ExpandTimes has no data"},
      {"float list tensor", Expand({1, 1}).Input("expand_times_tensor", {"a", "b"}),
       {x, y, {"a", {1}, {}, {2}}, {"b", {1}, {}, {2}}}, {}, {},
       "the tensor expand_times_tensor must hold int32 or int64 values, not float"},
      {"missing ExpandTimes variable", Expand({1, 1}).Input("ExpandTimes", {"e"}), {x, y}, {}, {},
       "Check failed: var: No var found for e"},
      {"expand_as ranks", ExpandAs(), {{"x", {1, 3}}, {"t", {4, 3, 1}}, y}, {}, {},
       "Check failed: (target_size == x_dims_size): 3!==2 The number of expand_times size must be "
       "qual to the rank of Input(X)."},
      {"expand_as rank 7", ExpandAs(), {rank7, {"t", {1, 1, 1, 1, 1, 1, 1}}, y}, {}, {},
       "Check failed: (param_.X->dims().size() <= 6u): 7!<=6 The rank of Input(X) must not be "
       "greater than 6."},
      {"expand_as missing target", ExpandAs(), {{"x", {1, 3}}, y}, {}, {},
       "Check failed: var: No var found for t"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(ExpandOpDeathTest, CountsChangedAfterTheCheck) {
  // CheckShape sees two counts and passes, and inference multiplies {2, 3} by {2, 2} to get {4,
  // 6}.
  OpHarness h(Expand({1, 1}).Input("ExpandTimes", {"e"}));
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"y", {}});
  h.AddTensor({"e", {2}, {}, {2, 2}, kI32});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({4, 6}));
  // One count is left for a rank 2 input, and CheckShape is deliberately not run again. Inference
  // reads the tensor anew, so it needs its own comparison of count and rank.
  h.tensor("e")->Resize({1});
  // EXPECT_DEATH takes a regular expression, which is why the parentheses of the message are
  // escaped.
  EXPECT_DEATH(h.InferShape(), "\\(times.size\\(\\) == out_dims.size\\(\\)\\): 1!==2");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
