// range (element counts per precision and the step checks) and the reduce
// operators (reduced shapes, offsets, axis checks).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "operators/range_op.h"
#include "operators/reduce_ops.h"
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
constexpr PrecisionType kF32 = PrecisionType::kFloat;

// The tensor names s, e and d used here must match those that Bounds creates.
mw::OpDef Range() {
  return MakeOp("range").Input("Start", {"s"}).Input("End", {"e"}).Input("Step", {"d"})
      .Output("Out", {"y"});
}

// Builds the three one-element bounds and an output without dims. Values are given as double and
// stored in precision p, so one helper serves the integer and the float cases.
std::vector<TensorSpec> Bounds(double start, double end, double step, PrecisionType p,
                               PrecisionType end_p = PrecisionType::kUnk) {
  // kUnk marks an end precision that was not passed; End then takes the type of the other two.
  // Passing one gives a description with mixed types.
  if (end_p == PrecisionType::kUnk) end_p = p;
  return {{"s", {1}, {}, {start}, p}, {"e", {1}, {}, {end}, end_p}, {"d", {1}, {}, {step}, p},
          {"y", {}}};
}

// The expected extent is the number of values from Start in steps of Step, with End itself left
// out.
TEST(RangeOp, CountsPerPrecision) {
  // 0 to 10 by 3 gives 0, 3, 6, 9, so 4, but 0 to 9 by 3 stops at 6 and gives 3. Downwards, -1 to
  // -8 by -2 gives -1, -3, -5, -7. A step longer than the distance still yields the start, hence 1
  // for 1 to 2 by 5. For floats, 1 / 0.3 is about 3.33 and rounds up to 4. The unbound step is a
  // soft failure with a message, not an abort.
  const std::vector<OpCase> cases = {
      {"int64 up", Range(), Bounds(0, 10, 3, kI64), {{"y", {4}}}},
      {"int64 down", Range(), Bounds(10, 0, -3, kI64), {{"y", {4}}}},
      {"int64 exact", Range(), Bounds(0, 9, 3, kI64), {{"y", {3}}}},
      {"int32 one", Range(), Bounds(1, 2, 5, kI32), {{"y", {1}}}},
      {"int32 down", Range(), Bounds(-1, -8, -2, kI32), {{"y", {4}}}},
      {"float 0.3", Range(), Bounds(0, 1, 0.3, kF32), {{"y", {4}}}},
      {"float 0.25", Range(), Bounds(0, 1, 0.25, kF32), {{"y", {4}}}},
      {"float down", Range(), Bounds(1, -1, -0.5, kF32), {{"y", {4}}}},
      {"scalar tensors", Range(),
       {{"s", {}, {}, {2}, kI32}, {"e", {}, {}, {7}, kI32}, {"d", {}, {}, {1}, kI32}, {"y", {}}},
       {{"y", {5}}}},
      {"unbound step", MakeOp("range").Input("Start", {"s"}).Input("End", {"e"})
           .Input("Step", {"nope"}).Output("Out", {"y"}),
       Bounds(0, 1, 1, kI32), {}, {"param_.Step test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// GetSize is called directly, since its result is 64 bits wide whatever the element type.
TEST(RangeOp, CountsWithoutOverflow) {
  // The distances leave the element type; the counts are exact.
  const int32_t i32max = std::numeric_limits<int32_t>::max();
  const int32_t i32min = std::numeric_limits<int32_t>::min();
  // The distance is 2^32 - 1, which does not fit in 32 bits.
  EXPECT_EQ(operators::GetSize<int32_t>(i32min, i32max, 1), int64_t{4294967295});
  // The step is -2^31, whose magnitude has no int32_t value. The distance 2^32 - 1 divided by 2^31
  // is just under 2, so the count rounds up to 2.
  EXPECT_EQ(operators::GetSize<int32_t>(i32max, i32min, i32min), 2);
  const int64_t i64max = std::numeric_limits<int64_t>::max();
  const int64_t i64min = std::numeric_limits<int64_t>::min();
  // The distance is 2^64 - 1 and two steps cover 2^64 - 2, so the last unit needs a third element.
  EXPECT_EQ(operators::GetSize<int64_t>(i64min, i64max, i64max), 3);
  EXPECT_EQ(operators::GetSize<int64_t>(0, i64max, 1), i64max);
  // 2^53 + 3 has no exact double; it would round to 2^53 + 4 and give 4, so this pins integer
  // arithmetic for integer types.
  EXPECT_EQ(operators::GetSize<int64_t>(int64_t{1} << 53, (int64_t{1} << 53) + 3, 1), 3);
}

// Failures of the bound tensors themselves come along with those of the step.
TEST(RangeOpDeathTest, StepChecksAndElementTypes) {
  // A zero step from 0 to 5 would also fail the direction check, so its text shows that the zero
  // check runs first. Equal bounds are refused, not turned into an empty range. The three bounds
  // must agree in type: End is held to int64_t as soon as the others are. A tensor with dims but
  // no values and a tensor with zero elements have different texts.
  const std::vector<OpCase> cases = {
      {"start equal to end", Range(), Bounds(5, 5, 1, kI64), {}, {},
       "Check failed: ((start < end) && (step > 0)) || ((start > end) && (step < 0)): The step "
       "should be greater than 0 while start < end. And the step should be less than 0 while "
       "start > end."},
      {"step away from end", Range(), Bounds(0, 5, -1, kF32), {}, {},
       "The step should be greater than 0 while start < end."},
      {"zero step", Range(), Bounds(0, 5, 0, kI32), {}, {},
       "Check failed: !std::equal_to<T>()(step, 0): The step of range op should not be 0."},
      {"int8", Range(), Bounds(0, 5, 1, PrecisionType::kInt8), {}, {},
       "not supported precision type of range: int8_t"},
      {"end of another type", Range(), Bounds(0, 5, 1, kI64, kI32), {}, {},
       "the tensor End must hold int64_t values, not int32_t"},
      {"start without data", Range(),
       {{"s", {1}, {}, {}, kI32}, {"e", {1}, {}, {5}, kI32}, {"d", {1}, {}, {1}, kI32}, {"y", {}}},
       {}, {}, "the tensor Start has no data"},
      {"empty step", Range(),
       {{"s", {1}, {}, {0}, kI32}, {"e", {1}, {}, {5}, kI32}, {"d", {0}, {}, {}, kI32}, {"y", {}}},
       {}, {}, "0!>=1 the tensor Step holds too few elements"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // With a step of 1 the count would be 2^64 - 1, more than the int64_t result can hold, so the
  // call aborts and does not wrap.
  EXPECT_DEATH(operators::GetSize<int64_t>(std::numeric_limits<int64_t>::min(),
                                           std::numeric_limits<int64_t>::max(), 1),
               "The range holds too many elements.");
}

// The dim attribute is set even for an empty list. An operator without the attribute is something
// else and fatal, so the death test builds that one by hand.
mw::OpDef Reduce(std::vector<int32_t> dim, const std::string& type = "reduce_sum") {
  return MakeOp(type).Input("X", {"x"}).Output("Out", {"y"}).SetInts("dim", dim);
}

// The extents 2, 3 and 4 all differ, so the output dims reveal which axes were removed.
TEST(ReduceOp, ReducedShapesAndOffsets) {
  const LoD lod = {{0, 1, 2}};
  const TensorSpec x{"x", {2, 3, 4}, lod};
  const TensorSpec y{"y", {}};
  // An axis of -1 becomes -1 + 3 = 2. The LoD describes axis 0 and is expected only where that
  // axis is kept. Reducing everything gives {1}, or ones at full rank with keep_dim; for rank 0
  // with keep_dim that is {}. The soft check sees the axis after the rank is added: -7 becomes -4,
  // below -3, and 4 is above 3, so both only log.
  const std::vector<OpCase> cases = {
      {"middle", Reduce({1}), {x, y}, {{"y", {2, 4}, lod}}},
      {"middle, keep_dim", Reduce({1}).SetBool("keep_dim", true), {x, y}, {{"y", {2, 1, 4}, lod}}},
      {"last by -1", Reduce({-1}), {x, y}, {{"y", {2, 3}, lod}}},
      {"sorted before the walk, no LoD", Reduce({2, 0}), {x, y}, {{"y", {3}}}},
      {"leading, keep_dim", Reduce({0}).SetBool("keep_dim", true), {x, y}, {{"y", {1, 3, 4}}}},
      {"every axis", Reduce({0, 1, 2}), {x, y}, {{"y", {1}}}},
      {"every axis, negative and repeated", Reduce({-1, 0, 1, 2}), {x, y}, {{"y", {1}}}},
      {"every axis, keep_dim", Reduce({2, 1, 0}).SetBool("keep_dim", true), {x, y},
       {{"y", {1, 1, 1}}}},
      {"reduce_all", Reduce({1}).SetBool("reduce_all", true), {x, y}, {{"y", {1}}}},
      {"reduce_all, keep_dim", Reduce({1}).SetBool("reduce_all", true).SetBool("keep_dim", true),
       {x, y}, {{"y", {1, 1, 1}}}},
      {"rank 0", Reduce({}), {{"x", {}}, y}, {{"y", {1}}}},
      {"rank 0, keep_dim", Reduce({}).SetBool("keep_dim", true), {{"x", {}}, y}, {{"y", {}}}},
      {"empty dim reduces nothing", Reduce({}), {x, y}, {{"y", {2, 3, 4}, lod}}},
      {"reduce_mean", Reduce({1}, "reduce_mean"), {x, y}, {{"y", {2, 4}, lod}}},
      {"dim -7", Reduce({-7}), {x, y}, {}, {"dims[i] <= x_rank && dims[i] >= -x_rank test error!"}},
      {"dim 4", Reduce({4}), {x, y}, {}, {"dims[i] <= x_rank && dims[i] >= -x_rank test error!"}},
      {"unbound input", MakeOp("reduce_max").Input("X", {"nope"}).Output("Out", {"y"})
           .SetInts("dim", {0}),
       {y}, {}, {"param_.X test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Attach is the last step here, so the record is seen before any shape is inferred.
TEST(ReduceOp, EveryTypeAndTheKernelCopy) {
  // reduce_all is both an operator type in this list and the name of an attribute; the type does
  // not switch the attribute on.
  for (const char* type : {"reduce_sum", "reduce_prod", "reduce_max", "reduce_min", "reduce_all",
                           "reduce_any", "reduce_mean"}) {
    SCOPED_TRACE(type);
    OpHarness h(Reduce({-1, 0}, type));
    h.AddTensor({"x", {2, 3, 4}});
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.op()->op_type(), type);
    // One debug name covers the whole family, so op_type is what tells the operators apart.
    EXPECT_EQ(h.op()->OpDebugName(), "reduce");
    const operators::ReduceParam& p = h.KernelParam<operators::ReduceParam>();
    // The kernel gets the axes as written, neither sorted nor made positive, and has to do both
    // itself if it relies on them.
    EXPECT_EQ(p.dim, (std::vector<int>{-1, 0}));
    EXPECT_FALSE(p.keep_dim);
    EXPECT_FALSE(p.reduce_all);
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Out, h.tensor("y"));
  }
}

// These axes lie just inside the soft check, so they reach the fatal ones.
TEST(ReduceOpDeathTest, AxesOutsideTheRankAndRepeatedAxes) {
  const TensorSpec x{"x", {2, 3, 4}};
  const TensorSpec y{"y", {}};
  // 3 equals the rank and passes the soft limit, and -4 becomes -1, which is above -3; the
  // stricter test against the rank then stops both. Repeats are found by comparing neighbours
  // after the axes are made positive and sorted: {2, -1} becomes {2, 2}. A list that covers every
  // axis may hold repeats, as the shape cases above show.
  const std::vector<OpCase> cases = {
      {"dim 3", Reduce({3}), {x, y}, {}, {},
       "Check failed: (dims[i] < x_rank): 3!<3 The dim should be in the range [-rank(input), "
       "rank(input)."},
      {"dim -4", Reduce({-4}), {x, y}, {}, {}, "Check failed: (dims[i] < x_rank): -1!<3 "},
      {"repeated", Reduce({1, 1}), {x, y}, {}, {},
       "Check failed: (dims[i] != dims[i - 1]): 1!!=1 The dim of reduce must not list an axis "
       "twice."},
      {"repeated through a negative", Reduce({2, -1}).SetBool("keep_dim", true), {x, y}, {}, {},
       "The dim of reduce must not list an axis twice."},
      {"no dim", MakeOp("reduce_sum").Input("X", {"x"}).Output("Out", {"y"}), {x, y}, {}, {},
       "Attr dimdoes not exist."},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
