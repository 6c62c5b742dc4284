// The scale and softmax operators: fused activations, axis checks and the
// two-dimensional view of softmax.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/scale.h"
#include "operators/params/softmax.h"
#include "operators/scale_op.h"
#include "operators/softmax_op.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::ScaleParam;
using operators::SoftmaxParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// The base definition for the scale cases. Its bias_after_scale is false, and it sets no
// activation, so a case adds only the attributes it is about.
mw::OpDef Scale() {
  return MakeOp("scale")
      .Input("X", {"x"})
      .Output("Out", {"y"})
      .SetFloat("scale", 2.f)
      .SetFloat("bias", 0.5f)
      .SetBool("bias_after_scale", false);
}
// Leaves axis and eleminate_success unset, which lets the cases see their defaults, -1 and false.
mw::OpDef Softmax() { return MakeOp("softmax").Input("X", {"x"}).Output("Out", {"y"}); }

// Each row pairs the attributes set on the operator with the values the kernel's record must hold.
// The point is which attributes are ignored, depending on activation_type.
TEST(ScaleOp, AttributesAndFusedActivations) {
  struct Case {
    std::string label;
    mw::OpDef op;
    std::string activation_type;
    bool has_activation;
    float alpha;
    bool fuse_scaleact;
    float scale1;
    float bias1;
  };
  // Without activation_type, alpha and the second scale are ignored although they are set, and the
  // fields stay at 6, false, 1 and 0. For relu an alpha of 3 is ignored too and 6 remains. For
  // relu6 and leaky_relu the attribute is taken, 4 and 0.1. The last row shows scale1 and bias1
  // arriving once there is an activation and fuse_scaleact is true.
  const std::vector<Case> cases = {
      {"no activation", Scale().SetFloat("alpha", 3.f).SetBool("fuse_scaleact", true)
                            .SetFloat("scale1", 5.f).SetFloat("bias1", 6.f),
       "", false, 6.f, false, 1.f, 0.f},
      {"relu", Scale().SetString("activation_type", "relu").SetFloat("alpha", 3.f), "relu", true,
       6.f, false, 1.f, 0.f},
      {"relu6", Scale().SetString("activation_type", "relu6").SetFloat("alpha", 4.f), "relu6", true,
       4.f, false, 1.f, 0.f},
      {"leaky_relu with a second scale",
       Scale().SetString("activation_type", "leaky_relu").SetFloat("alpha", 0.1f)
           .SetBool("fuse_scaleact", true).SetFloat("scale1", 5.f).SetFloat("bias1", 6.f),
       "leaky_relu", true, 0.1f, true, 5.f, 6.f},
  };
  for (const Case& c : cases) {
    // Adds the row's label to every failure below, since all rows share the same lines.
    SCOPED_TRACE(c.label);
    OpHarness h(c.op);
    h.AddTensor({"x", {2, 3}});
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    const ScaleParam& p = h.KernelParam<ScaleParam>();
    EXPECT_EQ(p.x, h.tensor("x"));
    EXPECT_EQ(p.output, h.tensor("y"));
    EXPECT_EQ(p.scale, 2.f);
    EXPECT_EQ(p.bias, 0.5f);
    EXPECT_FALSE(p.bias_after_scale);
    EXPECT_EQ(p.activation_type, c.activation_type);
    EXPECT_EQ(p.has_activation, c.has_activation);
    // Exact comparison is fine here: the value is passed through as a float and not computed.
    EXPECT_EQ(p.alpha, c.alpha);
    EXPECT_EQ(p.fuse_scaleact, c.fuse_scaleact);
    EXPECT_EQ(p.scale1, c.scale1);
    EXPECT_EQ(p.bias1, c.bias1);
  }
}

// Covers separate and shared output tensors, then checks that the operator does without the shape
// cache.
TEST(ScaleOp, ShapesAndCache) {
  // The output takes the input's dims; its LoD is left alone.
  ExpectOpCase({"copied dims", Scale(), {{"x", {2, 3}, {{0, 2}}}, {"y", {7}}}, {{"y", {2, 3}}}});
  // X and Out name the same variable, so the LoD seen on the output is the input's own and
  // survives the run. In the case above, y is a separate tensor and is expected without the LoD of
  // x.
  ExpectOpCase({"in place", MakeOp("scale").Input("X", {"x"}).Output("Out", {"x"}).SetFloat("scale", 1.f)
                                .SetFloat("bias", 0.f).SetBool("bias_after_scale", true),
                {{"x", {4, 5}, {{0, 4}}}}, {{"x", {4, 5}, {{0, 4}}}}});
  OpHarness h(Scale());
  h.AddTensor({"x", {2, 3}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  EXPECT_FALSE(h.op()->UsesShapeCache());
  EXPECT_EQ(h.op()->OpDebugName(), "scale");
}

// An activation outside the supported set and a name without a variable are both fatal, not soft
// failures that only log a line.
TEST(ScaleOpDeathTest, UnsupportedActivationAndMissingVariables) {
  // The last two rows leave out one tensor each while the operator still names it, so the pointer
  // in the record is null and the check on that field fires.
  const std::vector<OpCase> cases = {
      {"sigmoid", Scale().SetString("activation_type", "sigmoid"), {{"x", {2}}, {"y", {}}}, {}, {},
       "Check failed: false: The fused conv only supports fuse with relu and leaky relu"},
      {"no X variable", Scale(), {{"y", {}}}, {}, {}, "Check failed: param_.x: "},
      {"no Out variable", Scale(), {{"x", {2}}}, {}, {}, "Check failed: param_.output: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The accepted axes run from -rank to rank - 1, which for the four dims of x4 is -4 to 3. The
// output takes the dims and the LoD of the input whatever the axis.
TEST(SoftmaxOp, AxisChecksAndShapes) {
  const TensorSpec x4{"x", {2, 3, 4, 5}, {{0, 2}}};
  const TensorSpec y{"y", {}};
  // The soft check prints its condition as source text, so the string must follow the wording of
  // that condition exactly, casts included.
  const std::string axis_text =
      "param_.axis >= -static_cast<int>(x_rank) && param_.axis < static_cast<int>(x_rank) test error!";
  // Both ends of the range are tested along with the first value beyond each, 4 and -5, which only
  // log the condition and yield no shapes. With eleminate_success the first two extents are kept
  // and the rest dropped, and x is resized along with y: {8, 10, 3} turns into {8, 10} on both.
  const std::vector<OpCase> cases = {
      {"default axis", Softmax(), {x4, y}, {{"y", {2, 3, 4, 5}, {{0, 2}}}}},
      {"axis -4", Softmax().SetInt("axis", -4), {x4, y}, {{"y", {2, 3, 4, 5}, {{0, 2}}}}},
      {"axis 3", Softmax().SetInt("axis", 3), {x4, y}, {{"y", {2, 3, 4, 5}, {{0, 2}}}}},
      {"axis 4", Softmax().SetInt("axis", 4), {x4, y}, {}, {axis_text}},
      {"axis -5", Softmax().SetInt("axis", -5), {x4, y}, {}, {axis_text}},
      {"2-D view of {8, 10, 1, 1}", Softmax().SetBool("eleminate_success", true),
       {{"x", {8, 10, 1, 1}}, y}, {{"x", {8, 10}}, {"y", {8, 10}}}},
      {"2-D view of {8, 10, 3}", Softmax().SetBool("eleminate_success", true),
       {{"x", {8, 10, 3}}, y}, {{"x", {8, 10}}, {"y", {8, 10}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The loop runs once with the attribute absent and once with it set to 1, so the default and the
// explicit value go through the same checks.
TEST(SoftmaxOp, AttributesAndTheCopyHeldInPlace) {
  for (int32_t axis : {-1, 1}) {
    OpHarness h(axis == -1 ? Softmax() : Softmax().SetInt("axis", axis));
    h.AddTensor({"x", {2, 3}});
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    const SoftmaxParam& p = h.KernelParam<SoftmaxParam>();
    EXPECT_EQ(p.axis, axis);
    EXPECT_FALSE(p.eleminate_success);
    EXPECT_EQ(p.x, h.tensor("x"));
    EXPECT_EQ(p.output, h.tensor("y"));
    EXPECT_FALSE(h.op()->UsesShapeCache());
    EXPECT_EQ(h.op()->OpDebugName(), "softmax");
  }
  // Holds the record to a form that Any keeps in place; a change to SoftmaxParam that ends this
  // will show up here.
  EXPECT_TRUE(Any::StoredInPlace<SoftmaxParam>());
}

TEST(SoftmaxOpDeathTest, TwoDimensionalViewNeedsTwoDimensionsAndBinding) {
  // The two-dimensional view needs at least two extents, and {8} has one. The last row never names
  // Out at all, unlike a name without a variable, yet ends at the same kind of check on the
  // record.
  const std::vector<OpCase> cases = {
      {"2-D view of a vector", Softmax().SetBool("eleminate_success", true), {{"x", {8}}, {"y", {}}},
       {}, {}, "Check failed: (x_dims.size() >= 2): 1!>=2 "},
      {"no X variable", Softmax(), {{"y", {}}}, {}, {}, "Check failed: param_.x: "},
      {"no Out list", MakeOp("softmax").Input("X", {"x"}), {{"x", {8}}}, {}, {},
       "Check failed: param_.output: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // Here x exists but is a tensor array, so the null check does not apply and the type check of
  // Any stops the attach instead. EXPECT_DEATH runs the call in a child process, which leaves this
  // harness unattached.
  OpHarness h(Softmax());
  h.AddTensorArray("x");
  h.AddTensor({"y", {}});
  EXPECT_DEATH(h.Attach(), "the data type stored in 'Any' struct is different");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
