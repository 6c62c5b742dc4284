// log_softmax: its record, Out shaped like X, the soft axis check; roll:
// its record, type inference, the shape cache and the missing tensors.
#include <gtest/gtest.h>

#include <vector>

#include "operators/params/softmax.h"
#include "operators/params/sort.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

// Leaves axis unset, so the record test sees the default of -1.
mw::OpDef LogSoftmax() { return MakeOp("log_softmax").Input("X", {"x"}).Output("Out", {"out"}); }

// The harness covers the record; the table after it covers the shapes and the range of axis, each
// case with a definition of its own.
TEST(LogSoftmaxOp, RecordShapesAndAxis) {
  OpHarness h(LogSoftmax());
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"out", {}});
  ASSERT_TRUE(h.Attach());
  const operators::LogSoftmaxParam& p = h.KernelParam<operators::LogSoftmaxParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.output, h.tensor("out"));
  EXPECT_EQ(p.axis, -1);
  EXPECT_EQ(h.op()->OpDebugName(), "log_softmax");

  // The line quotes the condition and prints no value, so both rejected axes produce the same
  // text. It has to match the operator's wording to the letter.
  const std::string axis_line =
      "param_.axis >= -static_cast<int>(x_rank) && param_.axis < static_cast<int>(x_rank) test "
      "error!";
  std::vector<OpCase> cases;
  // For rank 2 the accepted range is -2 to 1, and all four values are tried. The axis has no
  // influence on the shape: Out is {2, 3} each time.
  for (int axis : {-2, -1, 0, 1}) {
    cases.push_back({"axis " + std::to_string(axis),
                     LogSoftmax().SetInt("axis", axis),
                     {{"x", {2, 3}}, {"out", {}}},
                     {{"out", {2, 3}}}});
  }
  // These are the nearest values outside the range: 2 equals the rank, and -3 is one below its
  // negative. The line goes in the list of soft check lines, not in the fatal text at the end of a
  // case, because a bad axis is reported without ending the process.
  for (int axis : {2, -3}) {
    cases.push_back({"axis " + std::to_string(axis),
                     LogSoftmax().SetInt("axis", axis),
                     {{"x", {2, 3}}, {"out", {}}},
                     {},
                     {axis_line}});
  }
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// A missing variable, unlike a bad axis, is fatal, and the message names the variable, not the
// argument.
TEST(LogSoftmaxOpDeathTest, MissingTensors) {
  const std::vector<OpCase> cases = {
      {"missing X", LogSoftmax(), {{"out", {}}}, {}, {}, "Check failed: var: No var found for x"},
      {"missing Out",
       LogSoftmax(),
       {{"x", {2}}},
       {},
       {},
       "Check failed: var: No var found for out"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Lists neither shifts, axis nor ShiftsTensor, all of which roll accepts as absent; the second
// harness below relies on that.
mw::OpDef Roll() { return MakeOp("roll").Input("X", {"x"}).Output("Out", {"out"}); }

TEST(RollOp, RecordTypeAndShapeCache) {
  // The shifts are given twice, as an attribute and as a tensor. Binding keeps both in the record
  // and does not choose between them. The axis -1 is also stored as given, not turned into 1.
  OpHarness h(
      Roll().SetInt64s("shifts", {1, -2}).SetInt64s("axis", {0, -1}).Input("ShiftsTensor", {"s"}));
  h.AddTensor({"x", {2, 3}, {}, {}, PrecisionType::kInt32});
  h.AddTensor({"s", {2}, {}, {1, 1}, PrecisionType::kInt64});
  h.AddTensor({"out", {}});
  ASSERT_TRUE(h.Attach());
  const operators::RollParam& p = h.KernelParam<operators::RollParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.ShiftsTensor, h.tensor("s"));
  EXPECT_EQ(p.Out, h.tensor("out"));
  EXPECT_EQ(p.shifts, std::vector<int64_t>({1, -2}));
  EXPECT_EQ(p.axis, std::vector<int64_t>({0, -1}));
  EXPECT_EQ(h.op()->OpDebugName(), "roll");
  // Out was added without a precision, so int32 can only have come from X. InferType is called by
  // itself here, before shapes are checked or inferred.
  ASSERT_TRUE(h.op()->InferType());
  EXPECT_EQ(h.tensor("out")->precision(), PrecisionType::kInt32);

  // Unchanged X: the cached dims are restored over whatever Out holds.
  ASSERT_TRUE(h.CheckShape());
  // This first call computes {2, 3} and fills the cache that the next call uses.
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({2, 3}));
  h.tensor("out")->Resize({7});
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({2, 3}));
  // A change of X must make the cached entry invalid; otherwise Out would keep the old {2, 3}
  // instead of taking {4, 1}.
  h.tensor("x")->Resize({4, 1});
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({4, 1}));

  // A second harness shows the record with all optional parts absent: a null tensor pointer and
  // two empty lists, with Attach still succeeding.
  OpHarness bare(Roll());
  bare.AddTensor({"x", {2}});
  bare.AddTensor({"out", {}});
  ASSERT_TRUE(bare.Attach());
  const operators::RollParam& q = bare.KernelParam<operators::RollParam>();
  EXPECT_EQ(q.ShiftsTensor, nullptr);
  EXPECT_TRUE(q.shifts.empty());
  EXPECT_TRUE(q.axis.empty());
}

// X and Out fail with messages that name the argument and the operator. ShiftsTensor is optional
// just as long as it is not listed: once the definition names a variable for it, that variable
// must exist, and the failure then names the variable.
TEST(RollOpDeathTest, MissingTensors) {
  const std::vector<OpCase> cases = {
      {"missing X",
       Roll(),
       {{"out", {}}},
       {},
       {},
       "Check failed: param_.X: Input(X) of RollOp should not be null."},
      {"missing Out",
       Roll(),
       {{"x", {2}}},
       {},
       {},
       "Check failed: param_.Out: Output(Out) of RollOp should not be null."},
      {"missing ShiftsTensor",
       Roll().Input("ShiftsTensor", {"nowhere"}),
       {{"x", {2}}, {"out", {}}},
       {},
       {},
       "Check failed: var: No var found for nowhere"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
