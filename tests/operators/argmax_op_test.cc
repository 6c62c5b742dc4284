// arg_max: output shapes with and without keepdims, axis bounds, defaults.
#include "operators/argmax_op.h"

#include <gtest/gtest.h>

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

// The axis is stored as int64, so a case can state a value that does not fit the 32-bit range the
// operator accepts.
mw::OpDef Argmax(int64_t axis) {
  return MakeOp("arg_max").Input("X", {"x"}).Output("Out", {"y"}).SetInt64("axis", axis);
}

TEST(ArgmaxOp, OutputShapes) {
  const TensorSpec x{"x", {2, 3, 4}, {{0, 2}}};
  const TensorSpec y{"y", {}};
  // A negative axis counts from the end: for rank 3, -1 is axis 2 and turns {2, 3, 4} into {2, 3},
  // and the valid range is -3 to 2. keepdims leaves a 1 in place of the reduced axis. Reducing a
  // rank 1 input without it leaves empty dims.
  const std::vector<OpCase> cases = {
      {"middle", Argmax(1), {x, y}, {{"y", {2, 4}}}},
      {"middle, keepdims", Argmax(1).SetBool("keepdims", true), {x, y}, {{"y", {2, 1, 4}}}},
      {"last by -1", Argmax(-1), {x, y}, {{"y", {2, 3}}}},
      {"first by -3, keepdims", Argmax(-3).SetBool("keepdims", true), {x, y}, {{"y", {1, 3, 4}}}},
      {"rank 1", Argmax(0), {{"x", {5}}, y}, {{"y", {}}}},
      {"rank 1, keepdims", Argmax(0).SetBool("keepdims", true), {{"x", {5}}, y}, {{"y", {1}}}},
      {"axis 3", Argmax(3), {x, y}, {}, {"param_.Axis < static_cast<int>((param_.X)->dims().size()) test error!"}},
      {"axis -4", Argmax(-4), {x, y}, {},
       {"param_.Axis >= static_cast<int>(-(param_.X)->dims().size()) test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(ArgmaxOp, AttributesReachTheKernel) {
  OpHarness defaults(Argmax(2));
  defaults.AddTensor({"x", {2, 3, 4}});
  defaults.AddTensor({"y", {}});
  ASSERT_TRUE(defaults.Attach());
  // The description sets nothing but the axis, so dtype -1 and keepdims false below are the
  // defaults.
  const operators::ArgmaxParam& d = defaults.KernelParam<operators::ArgmaxParam>();
  EXPECT_EQ(d.X, defaults.tensor("x"));
  EXPECT_EQ(d.Out, defaults.tensor("y"));
  EXPECT_EQ(d.Axis, 2);
  EXPECT_EQ(d.dtype, -1);
  EXPECT_FALSE(d.keepdims);
  EXPECT_EQ(defaults.op()->OpDebugName(), "argmax");

  OpHarness set(Argmax(-1).SetInt("dtype", 2).SetBool("keepdims", true));
  set.AddTensor({"x", {2, 3, 4}});
  set.AddTensor({"y", {}});
  ASSERT_TRUE(set.Attach());
  const operators::ArgmaxParam& s = set.KernelParam<operators::ArgmaxParam>();
  // The parameters keep the negative axis as given; it is not turned into 2 when the operator
  // attaches.
  EXPECT_EQ(s.Axis, -1);
  EXPECT_EQ(s.dtype, 2);
  EXPECT_TRUE(s.keepdims);
}

TEST(ArgmaxOpDeathTest, MissingVariablesAndAxesOutsideInt32) {
  const TensorSpec x{"x", {2, 3}};
  const TensorSpec y{"y", {}};
  // 1 << 32 is 4294967296, whose low 32 bits are zero. Narrowed without a range check it would
  // become axis 0, which is valid, and the error would pass unnoticed. The shift needs the int64_t
  // operand, as a 32-bit int cannot be shifted by 32.
  const std::vector<OpCase> cases = {
      {"no X variable", Argmax(0), {y}, {}, {}, "Check failed: var: No var found for x"},
      {"no Out variable", Argmax(0), {x}, {}, {}, "Check failed: var: No var found for y"},
      {"axis beyond int32", Argmax(int64_t{1} << 32), {x, y}, {}, {},
       "the attribute axis 4294967296 of arg_max is outside the int32 range"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
