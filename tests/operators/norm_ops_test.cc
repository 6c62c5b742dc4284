// The normalisation operators instance_norm, group_norm, norm, p_norm and
// lrn, and inverse: their bindings, inferred shapes, soft and fatal checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/norm.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::GroupNormParam;
using operators::InstanceNormParam;
using operators::LrnParam;
using operators::PNormParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Builds one-operator models with a small factory per operator, pairs them with tensor specs, and
// runs them in two ways. Table rows go to ExpectOpCase with the expected output shapes, soft-check
// lines or fatal message, while the binding tests attach an OpHarness and compare the kernel's
// param record with the harness's tensors. Operators and tensor lists meet only through variable
// names such as x, scale, mean and y, so a rename has to be made on both sides. Fatal rows sit in
// the DeathTest suites, apart from the rows that return.
mw::OpDef InstanceNorm(bool affine) {
  mw::OpDef op = MakeOp("instance_norm").Input("X", {"x"});
  // The chained result is dropped here, so Input has to change op itself. With affine false the
  // operator lists neither argument, even when the scope holds tensors called scale and bias.
  if (affine) op.Input("Scale", {"scale"}).Input("Bias", {"bias"});
  return op.Output("SavedMean", {"mean"})
      .Output("SavedVariance", {"var"})
      .Output("Y", {"y"})
      .SetFloat("epsilon", 1e-5f);
}

// The defaults of 3 fit the inputs with three channels in dim 1; a row with another channel count
// must pass its own. The outputs start without dims, so a shape found on them later comes from
// shape inference.
std::vector<TensorSpec> NormTensors(std::vector<int64_t> x, std::vector<int64_t> scale = {3},
                                    std::vector<int64_t> bias = {3}) {
  return {{"x", x}, {"scale", scale}, {"bias", bias}, {"mean", {}}, {"var", {}}, {"y", {}}};
}

TEST(InstanceNormOp, ShapesAndActivations) {
  // The saved mean and variance are flat, one value per batch entry and channel: {2,3,8,8} gives
  // 2*3 = 6, {4,3} gives 12 and {1,3,2,2,2} gives 3. The first row adds scale and bias tensors of
  // 4 against 3 channels and still passes, because the operator doesn't list them and so their
  // extents are not checked.
  const std::vector<OpCase> cases = {
      {"no scale and bias",
       InstanceNorm(false),
       NormTensors({2, 3, 8, 8}, {4}, {4}),
       {{"mean", {6}}, {"var", {6}}, {"y", {2, 3, 8, 8}}}},
      {"rank 2 affine", InstanceNorm(true), NormTensors({4, 3}), {{"mean", {12}}, {"y", {4, 3}}}},
      {"rank 5", InstanceNorm(true), NormTensors({1, 3, 2, 2, 2}), {{"var", {3}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  OpHarness h(InstanceNorm(true));
  for (const TensorSpec& t : NormTensors({2, 3, 4, 4})) h.AddTensor(t);
  // ASSERT leaves the test when binding fails; the kernel record read below is filled only by a
  // successful Attach.
  ASSERT_TRUE(h.Attach());
  const InstanceNormParam& p = h.KernelParam<InstanceNormParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.scale, h.tensor("scale"));
  EXPECT_EQ(p.bias, h.tensor("bias"));
  EXPECT_EQ(p.saved_mean, h.tensor("mean"));
  EXPECT_EQ(p.saved_variance, h.tensor("var"));
  EXPECT_EQ(p.out, h.tensor("y"));
  EXPECT_EQ(p.epsilon, 1e-5f);
  // No activation attribute was set, so these are the record's own defaults. The alpha of 6
  // matters again for the relu row below.
  EXPECT_FALSE(p.fuse_relu);
  EXPECT_EQ(p.activation_type, "");
  EXPECT_EQ(p.alpha, 6.f);
  EXPECT_EQ(h.op()->OpDebugName(), "instance_norm");

  struct Act {
    std::string type;
    bool fuse_relu;
    float alpha;
  };
  // Only relu sets fuse_relu. The other two types are passed on by name with their alpha, and 4
  // and 0.1 differ from the default of 6, so a skipped alpha attribute would show.
  for (const Act& a :
       std::vector<Act>{{"relu", true, 6.f}, {"relu6", false, 4.f}, {"leaky_relu", false, 0.1f}}) {
    mw::OpDef op = InstanceNorm(false).SetString("activation_type", a.type);
    // The relu row sets no alpha, so its expected 6 is the default and not a value read from the
    // model.
    if (!a.fuse_relu) op.SetFloat("alpha", a.alpha);
    OpHarness act(op);
    for (const TensorSpec& t : NormTensors({2, 3, 4, 4})) act.AddTensor(t);
    ASSERT_TRUE(act.Attach());
    const InstanceNormParam& q = act.KernelParam<InstanceNormParam>();
    EXPECT_EQ(q.activation_type, a.type);
    EXPECT_EQ(q.fuse_relu, a.fuse_relu);
    EXPECT_EQ(q.alpha, a.alpha);
  }
}

// In a fatal row the two empty braces before the message are the expected shapes and the
// soft-check lines, neither of which applies once the process dies. GoogleTest runs suites whose
// names end in DeathTest ahead of the others.
TEST(InstanceNormOpDeathTest, RanksExtentsAndActivation) {
  // The text may be just a part of the message: the rank 6 row gives only the tail of what the
  // rank 1 row spells out. Comparisons print the left value, the failed operator and the right
  // value, so a scale of 4 against 3 channels reads 4!==3. Each row breaks one rule: the scale
  // {3,1} has the right first extent and fails on rank alone, and the bias row keeps a valid scale
  // of 3 so that the bias check is reached.
  const std::vector<OpCase> cases = {
      {"rank 1",
       InstanceNorm(false),
       NormTensors({5}),
       {},
       {},
       "Check failed: x_dims.size() >= 2 && x_dims.size() <= 5: Input X must have 2 to 5 "
       "dimensions."},
      {"rank 6",
       InstanceNorm(false),
       NormTensors({1, 3, 1, 1, 1, 2}),
       {},
       {},
       "Input X must have 2 to 5 dimensions."},
      {"scale of 4",
       InstanceNorm(true),
       NormTensors({2, 3, 8, 8}, {4}),
       {},
       {},
       "Check failed: (scale_dims[0] == x_dims[1]): 4!==3 ShapeError: the shape of scale must "
       "equal to the channel of input."},
      {"scale of rank 2",
       InstanceNorm(true),
       NormTensors({2, 3, 8, 8}, {3, 1}),
       {},
       {},
       "Check failed: (scale_dims.size() == 1UL): 2!==1 Input Scale must have 1 dimensions."},
      {"bias of 2",
       InstanceNorm(true),
       NormTensors({2, 3, 8, 8}, {3}, {2}),
       {},
       {},
       "Check failed: (bias_dims[0] == x_dims[1]): 2!==3 ShapeError: the shape of bias must "
       "equal to the channel of input."},
      {"sigmoid",
       InstanceNorm(false).SetString("activation_type", "sigmoid"),
       NormTensors({2, 3}),
       {},
       {},
       "unsupported Activation type: sigmoid fuse not support"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The two strings are argument names in the operator, not variable names; whichever pair is used,
// the variables stay mean and var, so the tensor lists need no change.
mw::OpDef GroupNorm(int groups, const std::string& mean = "SavedMean",
                    const std::string& var = "SavedVariance") {
  return MakeOp("group_norm")
      .Input("X", {"x"})
      .Input("Scale", {"scale"})
      .Input("Bias", {"bias"})
      .Output(mean, {"mean"})
      .Output(var, {"var"})
      .Output("Y", {"y"})
      .SetFloat("epsilon", 1e-5f)
      .SetInt("groups", groups);
}

// Scale and bias get the same length. The default of 6 is the channel count of the inputs here, so
// a test that needs them to differ calls NormTensors directly.
std::vector<TensorSpec> GroupTensors(std::vector<int64_t> x, int64_t affine = 6) {
  return NormTensors(std::move(x), {affine}, {affine});
}

TEST(GroupNormOp, ShapesAndBinding) {
  // Here the saved statistics have one row per batch entry and one column per group: {2,6,4,4} in
  // 3 groups gives {2,3}, and {2,6} in 2 groups gives {2,2}. The last row states 6 channels
  // explicitly, which agrees with dim 1 of its input.
  const std::vector<OpCase> cases = {
      {"groups 3",
       GroupNorm(3),
       GroupTensors({2, 6, 4, 4}),
       {{"mean", {2, 3}}, {"var", {2, 3}}, {"y", {2, 6, 4, 4}}}},
      {"Mean and Variance outputs",
       GroupNorm(6, "Mean", "Variance"),
       GroupTensors({1, 6, 5}),
       {{"mean", {1, 6}}, {"var", {1, 6}}}},
      {"channels given",
       GroupNorm(2).SetInt("channels", 6),
       GroupTensors({2, 6}),
       {{"mean", {2, 2}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  OpHarness h(GroupNorm(3));
  for (const TensorSpec& t : GroupTensors({2, 6, 4, 4})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  // CheckShape runs before the record is read, and the kernel's channels is still -1 below. The
  // operator's own record is another matter: the fatal messages in the next test print 6 for
  // param_.channels although those rows set no such attribute.
  ASSERT_TRUE(h.CheckShape());
  const GroupNormParam& p = h.KernelParam<GroupNormParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.scale, h.tensor("scale"));
  EXPECT_EQ(p.bias, h.tensor("bias"));
  EXPECT_EQ(p.saved_mean, h.tensor("mean"));
  EXPECT_EQ(p.saved_variance, h.tensor("var"));
  EXPECT_EQ(p.out, h.tensor("y"));
  EXPECT_EQ(p.data_layout_str, "NCHW");
  EXPECT_EQ(p.epsilon, 1e-5f);
  EXPECT_EQ(p.groups, 3);
  EXPECT_EQ(p.channels, -1);  // the kernel takes dim 1 of X
  EXPECT_EQ(h.op()->OpDebugName(), "group_norm");

  // Attach accepts a group_norm that lists no scale, bias or saved outputs; the gap shows up as a
  // false CheckShape. The variance output is missing too, yet the log holds the line for the mean
  // alone.
  OpHarness unbound(MakeOp("group_norm")
                        .Input("X", {"x"})
                        .Output("Y", {"y"})
                        .SetFloat("epsilon", 1e-5f)
                        .SetInt("groups", 1));
  for (const TensorSpec& t : GroupTensors({2, 6})) unbound.AddTensor(t);
  ASSERT_TRUE(unbound.Attach());
  EXPECT_FALSE(unbound.CheckShape());
  EXPECT_EQ(unbound.check_lines(), std::vector<std::string>{"param_.saved_mean test error!"});
}

// The NHWC row also pins an order. Its dim 1 is 4, which 3 groups don't divide and which doesn't
// match a scale of 6, but the layout message is the one expected, so layout is tested ahead of
// both.
TEST(GroupNormOpDeathTest, TheChecksInOrder) {
  // With 4 groups, 6 % 4 leaves 2, hence 2!==0. The range checks on groups have to come before
  // that remainder: 0 groups would otherwise divide by zero, and 8 groups would give 6 % 8 = 6 and
  // report divisibility instead of the upper bound.
  const std::vector<OpCase> cases = {
      {"groups 4",
       GroupNorm(4),
       GroupTensors({2, 6, 4, 4}),
       {},
       {},
       "Check failed: (param_.channels % param_.groups == 0): 2!==0 The channels should be "
       "divisible by groups"},
      {"groups 0",
       GroupNorm(0),
       GroupTensors({2, 6, 4, 4}),
       {},
       {},
       "Check failed: (param_.groups >= 1): 0!>=1 groups should be greater than 1"},
      {"groups 8",
       GroupNorm(8),
       GroupTensors({2, 6, 4, 4}),
       {},
       {},
       "Check failed: (param_.groups <= param_.channels): 8!<=6 groups should be less than "
       "channels"},
      {"NHWC",
       GroupNorm(3).SetString("data_layout", "NHWC"),
       GroupTensors({2, 4, 4, 6}),
       {},
       {},
       "Check failed: (param_.data_layout_str == \"NCHW\"): NHWC!==NCHW data_layout must be NCHW"},
      {"epsilon 0",
       GroupNorm(3).SetFloat("epsilon", 0.f),
       GroupTensors({2, 6}),
       {},
       {},
       "epsilon should be greater than 0.f"},
      {"scale of 5",
       GroupNorm(3),
       NormTensors({2, 6}, {5}, {6}),
       {},
       {},
       "Check failed: (scale_dims[0] == param_.channels): 5!==6 The Input(Scale)'s first "
       "dimension size of Op(group_norm) must be equal to the number of channels"},
      {"bias of 5",
       GroupNorm(3),
       NormTensors({2, 6}, {6}, {5}),
       {},
       {},
       "The Input(Bias)'s first dimension size of Op(group_norm) must be equal to the number "
       "of channels"},
      {"rank 1", GroupNorm(1), GroupTensors({6}), {}, {}, "Input X must have 2 to 5 dimensions."},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Sets no attribute, so a row that adds none runs on the defaults: axis -1, no keepdim, no
// asvector.
mw::OpDef PNorm() { return MakeOp("p_norm").Input("X", {"x"}).Output("Out", {"y"}); }
std::vector<TensorSpec> XY(std::vector<int64_t> x) { return {{"x", x}, {"y", {}}}; }

TEST(NormOps, ShapesAndBinding) {
  const mw::OpDef norm = MakeOp("norm")
                             .Input("X", {"x"})
                             .Output("Out", {"y"})
                             .SetInt("axis", 1)
                             .SetFloat("epsilon", 1e-10f);
  // norm keeps the input shape whatever the axis, while p_norm drops the reduced one: {2,3,4}
  // becomes {2,3} for axis -1 and {2,4} for axis 1. keepdim leaves a 1 in its place. asvector
  // reduces over everything and ignores axis, giving {1}, or {1,1,1} with keepdim. Reducing the
  // sole axis of {5} would leave no dims, so {1} is expected there.
  const std::vector<OpCase> cases = {
      {"norm", norm, XY({2, 3}), {{"y", {2, 3}}}},
      {"norm axis -2", mw::OpDef(norm).SetInt("axis", -2), XY({2, 3}), {{"y", {2, 3}}}},
      {"p_norm axis -1", PNorm(), XY({2, 3, 4}), {{"y", {2, 3}}}},
      {"p_norm keepdim", PNorm().SetBool("keepdim", true), XY({2, 3, 4}), {{"y", {2, 3, 1}}}},
      {"p_norm axis 1", PNorm().SetInt("axis", 1), XY({2, 3, 4}), {{"y", {2, 4}}}},
      {"asvector",
       PNorm().SetBool("asvector", true).SetInt("axis", 1),
       XY({2, 3, 4}),
       {{"y", {1}}}},
      {"asvector keepdim",
       PNorm().SetBool("asvector", true).SetBool("keepdim", true),
       XY({2, 3, 4}),
       {{"y", {1, 1, 1}}}},
      {"1-D", PNorm().SetInt("axis", 0), XY({5}), {{"y", {1}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // Every attribute gets a value other than its default, so one that isn't read can't pass
  // unnoticed; the second harness below checks the defaults themselves.
  OpHarness h(PNorm()
                  .SetBool("keepdim", true)
                  .SetInt("axis", 1)
                  .SetFloat("epsilon", 1e-6f)
                  .SetBool("asvector", true)
                  .SetFloat("porder", 2.7f));
  for (const TensorSpec& t : XY({2, 3})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const PNormParam& p = h.KernelParam<PNormParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Out, h.tensor("y"));
  EXPECT_TRUE(p.keepdim);
  EXPECT_EQ(p.axis, 1);
  EXPECT_EQ(p.epsilon, 1e-6f);
  EXPECT_TRUE(p.asvector);
  EXPECT_EQ(p.porder, 2.7f);
  OpHarness d(PNorm());
  for (const TensorSpec& t : XY({2, 3})) d.AddTensor(t);
  ASSERT_TRUE(d.Attach());
  const PNormParam& q = d.KernelParam<PNormParam>();
  EXPECT_EQ(q.porder, 2.f);
  EXPECT_EQ(q.axis, -1);
  EXPECT_EQ(q.epsilon, 1e-12f);
  EXPECT_FALSE(q.keepdim);
  EXPECT_FALSE(q.asvector);
}

TEST(NormOpsDeathTest, AxisOutsideTheRank) {
  // Shared middle of the axis messages. Each row puts the failed comparison in front and the
  // received axis and rank behind it.
  const std::string range =
      "Attr(axis) value should be in range [-R, R-1], R is the rank of Input(X). But received "
      "axis: ";
  // For rank 3 the valid axes are -3 to 2, so 3 and -4 are the nearest values outside on either
  // side; for the rank 2 norm row, 2 is the first one too large. The last row lists a variable
  // called none that no tensor creates.
  const std::vector<OpCase> cases = {
      {"p_norm axis 3",
       PNorm().SetInt("axis", 3),
       XY({2, 3, 4}),
       {},
       {},
       "Check failed: (axis < x_rank): 3!<3 " + range +
           "3, R: 3. Current Input(X)'s shape is=[{2,3,4}]."},
      {"p_norm axis -4",
       PNorm().SetInt("axis", -4),
       XY({2, 3, 4}),
       {},
       {},
       "Check failed: (axis >= -x_rank): -4!>=-3 " + range + "-4, R: 3."},
      {"norm axis 2",
       MakeOp("norm")
           .Input("X", {"x"})
           .Output("Out", {"y"})
           .SetInt("axis", 2)
           .SetFloat("epsilon", 0.f),
       XY({2, 3}),
       {},
       {},
       "Check failed: (axis < x_rank): 2!<2 " + range + "2, R: 2."},
      {"p_norm without X",
       MakeOp("p_norm").Input("X", {"none"}).Output("Out", {"y"}),
       XY({2}),
       {},
       {},
       "Check failed: x_var != nullptr"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(InverseAndLrnOps, ShapesChecksAndBinding) {
  const mw::OpDef inverse = MakeOp("inverse").Input("Input", {"x"}).Output("Output", {"y"});
  const mw::OpDef lrn = MakeOp("lrn")
                            .Input("X", {"x"})
                            .Output("Out", {"y"})
                            .SetInt("n", 5)
                            .SetFloat("alpha", 1e-4f)
                            .SetFloat("beta", 0.75f)
                            .SetFloat("k", 1.f);
  // A failed inverse check is soft and is matched by its log line. The rank check must come first,
  // because for {4} the index input_rank - 2 would be -1. {2,0,3} passes although 0 and 3 differ,
  // so a zero extent is exempt from the square rule, whereas {2,3,4} fails it.
  const std::vector<OpCase> cases = {
      {"inverse 3x3", inverse, XY({3, 3}), {{"y", {3, 3}}}},
      {"inverse batch", inverse, XY({2, 4, 4}), {{"y", {2, 4, 4}}}},
      {"inverse empty matrices", inverse, XY({2, 0, 3}), {{"y", {2, 0, 3}}}},
      {"inverse not square",
       inverse,
       XY({2, 3, 4}),
       {},
       {"input_dims[input_rank - 2] == input_dims[input_rank - 1] test error!"}},
      {"inverse rank 1", inverse, XY({4}), {}, {"input_rank >= 2 test error!"}},
      {"lrn", lrn, XY({2, 6, 3, 3}), {{"y", {2, 6, 3, 3}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // lrn is const and the setters change their object, so a copy is edited. The later SetInt
  // replaces the 5 already stored for n, as the check for 3 confirms.
  OpHarness h(mw::OpDef(lrn).SetString("norm_region", "WithinChannel").SetInt("n", 3));
  for (const TensorSpec& t : XY({1, 3, 2, 2})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const LrnParam& p = h.KernelParam<LrnParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Out, h.tensor("y"));
  EXPECT_EQ(p.n, 3);
  EXPECT_EQ(p.alpha, 1e-4f);
  EXPECT_EQ(p.beta, 0.75f);
  EXPECT_EQ(p.k, 1.f);
  EXPECT_EQ(p.norm_region, "WithinChannel");
  OpHarness d(lrn);
  for (const TensorSpec& t : XY({1, 3, 2, 2})) d.AddTensor(t);
  ASSERT_TRUE(d.Attach());
  EXPECT_EQ(d.KernelParam<LrnParam>().norm_region, "AcrossChannels");
}

// Unlike the rank check of inverse, this one is fatal, so it needs an expected message and not a
// log line.
TEST(InverseAndLrnOpsDeathTest, LrnRank) {
  ExpectOpCase({"lrn rank 3",
                MakeOp("lrn")
                    .Input("X", {"x"})
                    .Output("Out", {"y"})
                    .SetInt("n", 5)
                    .SetFloat("alpha", 1e-4f)
                    .SetFloat("beta", 0.75f)
                    .SetFloat("k", 1.f),
                XY({2, 6, 3}),
                {},
                {},
                "Check failed: (in_dims.size() == 4): 3!==4"});
}

}  // namespace
}  // namespace zent
}  // namespace morvik
