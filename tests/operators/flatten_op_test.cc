// flatten, flatten2 and flatten_contiguous_range: output shapes, when the
// LoD passes, XShape, precisions, what the kernel receives, and the fatal
// checks (negative axis, unbound variables, a range outside the rank or
// reversed).
#include "operators/flatten_op.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The type is a parameter so that the same description serves flatten and flatten2; a case that
// wants XShape adds it as a further output.
mw::OpDef Flatten(int32_t axis, const std::string& type = "flatten") {
  return MakeOp(type).Input("X", {"x"}).Output("Out", {"y"}).SetInt("axis", axis);
}

// Both ends are inclusive, and negative values count back from the rank.
mw::OpDef Range(int32_t start, int32_t stop) {
  return MakeOp("flatten_contiguous_range")
      .Input("X", {"x"})
      .Output("Out", {"y"})
      .SetInt("start_axis", start)
      .SetInt("stop_axis", stop);
}

const LoD kLoD = {{0, 1, 2}};

TEST(FlattenOp, MatrixAtTheAxisAndTheLoDWhenRowsStay) {
  const TensorSpec x{"x", {2, 3, 4, 5}, kLoD};
  const TensorSpec y{"y", {}};
  // Extents before the axis multiply into the rows and the others into the columns: axis 2 gives
  // {6, 20}. The offsets pass when the row count equals x's first extent, whatever the axis: {6,
  // 1, 4} at 2 has 6 * 1 = 6 rows and keeps them. XShape receives x's dims behind a leading 0,
  // here {0, 2, 3}, without the offsets.
  const std::vector<OpCase> cases = {
      {"axis 2", Flatten(2), {x, y}, {{"y", {6, 20}}}},
      {"axis 0", Flatten(0), {x, y}, {{"y", {1, 120}}}},
      {"axis 4", Flatten(4), {x, y}, {{"y", {120, 1}}}},
      {"axis 1 keeps the rows", Flatten(1), {x, y}, {{"y", {2, 60}, kLoD}}},
      {"[6,1,4] at 1", Flatten(1), {{"x", {6, 1, 4}, kLoD}, y}, {{"y", {6, 4}, kLoD}}},
      {"[6,1,4] at 2", Flatten(2), {{"x", {6, 1, 4}, kLoD}, y}, {{"y", {6, 4}, kLoD}}},
      {"rank 0 has no rows to compare", Flatten(0), {{"x", {}, kLoD}, y}, {{"y", {1, 1}}}},
      {"flatten2 without XShape", Flatten(1, "flatten2"), {x, y}, {{"y", {2, 60}, kLoD}}},
      {"flatten2 with XShape", Flatten(1, "flatten2").Output("XShape", {"xs"}),
       {{"x", {2, 3}, kLoD}, y, {"xs", {}}}, {{"y", {2, 3}, kLoD}, {"xs", {0, 2, 3}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(FlattenOp, PrecisionsAndTheKernelsRecord) {
  OpHarness h(Flatten(1, "flatten2").Output("XShape", {"xs"}).SetBool("inplace", true));
  // An int32 input tells the two outputs apart: y takes the input's precision, while XShape is
  // int64 regardless.
  h.AddTensor({"x", {2, 3}, {}, {}, PrecisionType::kInt32});
  h.AddTensor({"y", {}});
  h.AddTensor({"xs", {}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  ASSERT_TRUE(h.op()->InferType());
  EXPECT_EQ(h.tensor("y")->precision(), PrecisionType::kInt32);
  EXPECT_EQ(h.tensor("xs")->precision(), PrecisionType::kInt64);
  EXPECT_EQ(h.op()->OpDebugName(), "flatten2");
  // The kernel receives the reshape record, not one of flatten's own. The fields for a requested
  // shape stay empty, so a kernel cannot learn the target dims from them.
  const auto& p = h.KernelParam<operators::ReshapeParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.output, h.tensor("y"));
  EXPECT_EQ(p.xshape, h.tensor("xs"));
  EXPECT_TRUE(p.inplace);
  EXPECT_TRUE(p.shape_vct.empty());
  EXPECT_EQ(p.shape_tensor, nullptr);

  // The plain form sets neither inplace nor XShape, which checks that the first defaults to false
  // and the second stays null.
  OpHarness plain(Flatten(1));
  plain.AddTensor({"x", {2, 3}});
  plain.AddTensor({"y", {}});
  ASSERT_TRUE(plain.Attach());
  EXPECT_EQ(plain.op()->OpDebugName(), "flatten");
  EXPECT_FALSE(plain.KernelParam<operators::ReshapeParam>().inplace);
  EXPECT_EQ(plain.KernelParam<operators::ReshapeParam>().xshape, nullptr);
}

TEST(FlattenOpDeathTest, NegativeAxisAndUnboundVariables) {
  const TensorSpec x{"x", {2, 3}};
  const TensorSpec y{"y", {}};
  // The axis may equal the rank, as axis 4 does for four dimensions above, but not exceed it: 3 is
  // refused for {2, 3}. Negative values do not wrap here, unlike in flatten_contiguous_range. An
  // XShape that is named has to exist, although leaving it out altogether is fine.
  const std::vector<OpCase> cases = {
      {"negative axis", Flatten(-1), {x, y}, {}, {},
       "Check failed: (axis_ >= 0): -1!>=0 Flatten op axis should greater than or equal to 0."},
      {"axis past the rank", Flatten(3), {x, y}, {}, {},
       "Flatten op axis 3 is past the rank of X {2,3}"},
      {"no input variable", Flatten(1), {y}, {}, {}, "Check failed: param_.x: "},
      {"no output variable", Flatten(1), {x}, {}, {}, "Check failed: param_.output: "},
      {"XShape named but absent", Flatten(1, "flatten2").Output("XShape", {"xs"}), {x, y}, {},
       {}, "Check failed: param_.xshape: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(FlattenContiguousRangeOp, MergesTheRange) {
  const TensorSpec x{"x", {2, 3, 4, 5}, kLoD};
  const TensorSpec y{"y", {}};
  // Range 1 to 2 merges 3 * 4 into 12; -3 to -1 wraps to 1 to 3 at rank 4 and merges 60. The
  // offsets follow the output just while the first extent is unchanged, so {1, 3} merged into {3}
  // loses them. XShape gets them even when the output does not, which differs from flatten2.
  const std::vector<OpCase> cases = {
      {"1 to 2", Range(1, 2), {x, y}, {{"y", {2, 12, 5}, kLoD}}},
      {"-3 to -1", Range(-3, -1), {x, y}, {{"y", {2, 60}, kLoD}}},
      {"0 to 3", Range(0, 3), {x, y}, {{"y", {120}}}},
      {"1 to 1 keeps the shape", Range(1, 1), {x, y}, {{"y", {2, 3, 4, 5}, kLoD}}},
      {"rows of one merged", Range(0, 1), {{"x", {1, 3}, kLoD}, y}, {{"y", {3}}}},
      {"XShape takes the LoD", Range(0, 1).Output("XShape", {"xs"}), {x, y, {"xs", {}}},
       {{"y", {6, 4, 5}}, {"xs", {0, 2, 3, 4, 5}, kLoD}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // This harness is attached but never inferred, so the record is seen as attaching leaves it,
  // with the negative axes not yet wrapped.
  OpHarness h(Range(-3, -1));
  h.AddTensor(x);
  h.AddTensor(y);
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(h.op()->OpDebugName(), "flatten contiguous range");
  const auto& p = h.KernelParam<operators::FlattenContiguousRangeParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.out, h.tensor("y"));
  EXPECT_EQ(p.xshape, nullptr);
  EXPECT_EQ(p.start_axis, -3) << "as the model gives it";
  EXPECT_EQ(p.stop_axis, -1);
}

TEST(FlattenContiguousRangeOpDeathTest, RangeOutsideTheRankOrReversed) {
  const TensorSpec x{"x", {2, 3, 4, 5}};
  const TensorSpec y{"y", {}};
  // Each axis must lie within the rank once wrapped, so at rank 4 the valid values run from -4 to
  // 3. The order is compared after wrapping: -1 to 1 looks ascending but becomes 3 to 1 and is
  // refused. A rank-0 input has no axis at all, so even 0 to 0 fails.
  const std::vector<OpCase> cases = {
      {"start after stop", Range(2, 1), {x, y}, {}, {},
       "Check failed: (start <= stop): 2!<=1 start_axis <= stop_axis test error!"},
      {"start after stop once wrapped", Range(-1, 1), {x, y}, {}, {},
       "Check failed: (start <= stop): 3!<=1 start_axis <= stop_axis test error!"},
      {"start past the rank", Range(4, 4), {x, y}, {}, {},
       "start_axis 4 of flatten_contiguous_range is outside the rank 4 of its input"},
      {"stop before the first axis", Range(0, -5), {x, y}, {}, {},
       "stop_axis -5 of flatten_contiguous_range is outside the rank 4 of its input"},
      {"rank 0", Range(0, 0), {{"x", {}}, y}, {}, {},
       "start_axis 0 of flatten_contiguous_range is outside the rank 0 of its input"},
      {"no input variable", Range(1, 2), {y}, {}, {}, "Check failed: param_.x: "},
      {"no output variable", Range(1, 2), {x}, {}, {}, "Check failed: param_.out: "},
      {"XShape named but absent", Range(1, 2).Output("XShape", {"xs"}), {x, y}, {}, {},
       "Check failed: param_.xshape: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
