// calib and calib_inplace: shapes and offsets, the scale and its default,
// the in-place binding, and the attach failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/calib_inplace_op.h"
#include "operators/calib_op.h"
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

// One helper serves both operators because they take the same argument names; the type string
// alone selects which one is built.
mw::OpDef Calib(const std::string& type = "calib") {
  return MakeOp(type).Input("Input", {"x"}).Output("Out", {"y"});
}

TEST(CalibOp, OutputFollowsTheInput) {
  // The output y starts at {7} in the cases that have one. That makes the two outcomes distinct:
  // calib must replace {7} by the dims of x, while calib_inplace must leave it as it was.
  const TensorSpec x{"x", {1, 3, 4, 4}, {{0, 1}}};
  const std::vector<OpCase> cases = {
      {"separate output", Calib().SetFloat("scale", 0.05f), {x, {"y", {7}}},
       {{"y", {1, 3, 4, 4}, {{0, 1}}}}},
      {"same variable", MakeOp("calib").Input("Input", {"x"}).Output("Out", {"x"}), {x},
       {{"x", {1, 3, 4, 4}, {{0, 1}}}}},
      {"in place changes nothing", Calib("calib_inplace"), {x, {"y", {7}}},
       {{"x", {1, 3, 4, 4}, {{0, 1}}}, {"y", {7}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(CalibOp, ScaleAndBindingReachTheKernel) {
  OpHarness scaled(Calib().SetFloat("scale", 0.05f));
  scaled.AddTensor({"x", {2}});
  scaled.AddTensor({"y", {}});
  ASSERT_TRUE(scaled.Attach());
  const operators::CalibParam& p = scaled.KernelParam<operators::CalibParam>();
  EXPECT_EQ(p.scale, 0.05f);
  EXPECT_EQ(p.input, scaled.tensor("x"));
  EXPECT_EQ(p.output, scaled.tensor("y"));
  // This asks about the parameter type and not about the record p, so it guards the layout of
  // CalibParam: a change to its fields can make it fail with no change to this operator's
  // behaviour.
  EXPECT_TRUE(Any::StoredInPlace<operators::CalibParam>());
  EXPECT_EQ(scaled.op()->OpDebugName(), "calib");

  // Without the attribute the scale is 1.
  OpHarness plain(Calib());
  plain.AddTensor({"x", {2}});
  plain.AddTensor({"y", {}});
  ASSERT_TRUE(plain.Attach());
  EXPECT_EQ(plain.KernelParam<operators::CalibParam>().scale, 1.f);

  // Out still names y and y still exists, but the record's output must point at x. The variable y
  // cannot be dropped from the setup, since attaching checks for it, as MissingVariables shows.
  OpHarness inplace(Calib("calib_inplace").SetFloat("scale", 0.5f));
  inplace.AddTensor({"x", {2}});
  inplace.AddTensor({"y", {}});
  ASSERT_TRUE(inplace.Attach());
  const operators::CalibInplaceParam& q = inplace.KernelParam<operators::CalibInplaceParam>();
  EXPECT_EQ(q.input, inplace.tensor("x"));
  EXPECT_EQ(q.output, inplace.tensor("x"));
  EXPECT_EQ(q.scale, 0.5f);
  EXPECT_TRUE(Any::StoredInPlace<operators::CalibInplaceParam>());
  EXPECT_EQ(inplace.op()->OpDebugName(), "calibInplace");
}

TEST(CalibOp, ShapeCheckOfAnUnattachedOperator) {
  // Attaching makes unbound tensors fatal; the soft line remains for an
  // operator checked without it.
  operators::CalibOpZent calib("calib");
  // The recorder has to exist before CheckShape runs, otherwise the soft line would be written
  // before anything listens.
  test::LogRecorder log;
  EXPECT_FALSE(calib.CheckShape());
  EXPECT_TRUE(log.Contains("param_.input test error!"));
  operators::CalibInplaceOpZent inplace("calib_inplace");
  // With nothing bound, the in-place operator's check still succeeds, unlike that of calib.
  EXPECT_TRUE(inplace.CheckShape());
}

TEST(CalibOp, GenericDescriptionForm) {
  OpHarness h(Calib().SetFloat("scale", 0.25f));
  h.AddTensor({"x", {3}, {{0, 3}}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  // The description the harness built, through the generic interface.
  const OpDescAPI& generic = *h.op()->op_info();
  // This operator is created by hand and attached straight to the harness's scope, so its record
  // is separate from the one held by h.op().
  operators::CalibOpZent calib("calib");
  // The capture surrounds just the AttachImpl call, and the text is compared whole. Any further
  // output to stdout while attaching would break the test.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(calib.AttachImpl(generic, h.scope()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "attach calib op\n");
  EXPECT_EQ(calib.param().scale, 0.25f);
  EXPECT_EQ(calib.param().output, h.tensor("y"));

  // The description was built for the type calib, yet the in-place operator attaches from it, as
  // the two share their argument names. The output is then x and not y.
  operators::CalibInplaceOpZent inplace("calib_inplace");
  EXPECT_TRUE(inplace.AttachImpl(generic, h.scope()));
  EXPECT_EQ(inplace.param().output, h.tensor("x"));
}

TEST(CalibOpDeathTest, MissingVariables) {
  const TensorSpec x{"x", {2}};
  const TensorSpec y{"y", {}};
  // Both operators fail on a missing output with the same text, although the in-place one does not
  // bind that output.
  const std::vector<OpCase> cases = {
      {"no input", Calib(), {y}, {}, {}, "Check failed: x_var: "},
      {"no output", Calib(), {x}, {}, {}, "Check failed: output_var: "},
      {"no output in place", Calib("calib_inplace"), {x}, {}, {}, "Check failed: output_var: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // An input variable that holds no tensor.
  OpHarness h(Calib());
  // The variable is found, so the x_var check passes and the failure comes one step later, when a
  // tensor is asked of a variable that has none.
  h.AddVar("x");
  h.AddTensor(y);
  // EXPECT_DEATH matches a regular expression, and this text is full of parentheses, so it goes
  // through LiteralPattern to be matched as written.
  EXPECT_DEATH(h.Attach(), test::LiteralPattern("Check failed: ((type_ == nullptr) == false)"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
