// prior_box: attributes and their defaults, the bound-tensor checks, and
// outputs left to the kernel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/detection.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::PriorBoxParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Gives the required attributes only; each optional one is left out so that the first block of
// AttributesAndDefaults sees the defaults.
mw::OpDef PriorBox() {
  return MakeOp("prior_box")
      .Input("Input", {"feat"})
      .Input("Image", {"img"})
      .Output("Boxes", {"boxes"})
      .Output("Variances", {"vars"})
      .SetFloats("min_sizes", {30.f})
      .SetFloats("max_sizes", {60.f})
      .SetFloats("aspect_ratios", {2.f, 3.f})
      .SetFloats("variances", {0.1f, 0.1f, 0.2f, 0.2f});
}

// The dims {2, 2} on boxes are a marker: they have no relation to the 19 x 19 feature map, so a
// shape written by the operator would be noticed.
std::vector<TensorSpec> Tensors() {
  return {{"feat", {1, 8, 19, 19}}, {"img", {1, 3, 300, 300}}, {"boxes", {2, 2}}, {"vars", {}}};
}

TEST(PriorBox, AttributesAndDefaults) {
  {
    OpHarness h(PriorBox());
    for (const TensorSpec& t : Tensors()) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const PriorBoxParam& p = h.KernelParam<PriorBoxParam>();
    EXPECT_EQ(p.input, h.tensor("feat"));
    EXPECT_EQ(p.image, h.tensor("img"));
    EXPECT_EQ(p.boxes, h.tensor("boxes"));
    EXPECT_EQ(p.variances, h.tensor("vars"));
    EXPECT_EQ(p.min_sizes, std::vector<float>({30.f}));
    EXPECT_EQ(p.max_sizes, std::vector<float>({60.f}));
    EXPECT_EQ(p.aspect_ratios, std::vector<float>({2.f, 3.f}));
    EXPECT_EQ(p.variance_values, std::vector<float>({0.1f, 0.1f, 0.2f, 0.2f}));
    // From here on the fields have no attribute in the description and show what the operator
    // falls back to.
    EXPECT_TRUE(p.flip);
    EXPECT_TRUE(p.clip);
    EXPECT_EQ(p.img_w, 0);
    EXPECT_EQ(p.img_h, 0);
    EXPECT_EQ(p.step_w, 0.f);
    EXPECT_EQ(p.step_h, 0.f);
    EXPECT_FLOAT_EQ(p.offset, 0.5f);
    EXPECT_EQ(p.prior_num, 0);
    EXPECT_FALSE(p.flatten_to_2d);
    EXPECT_TRUE(p.order.empty());
    EXPECT_FALSE(p.min_max_aspect_ratios_order);
    EXPECT_EQ(h.op()->OpDebugName(), "prior_box");
  }
  {
    // The values differ from the defaults asserted in the first block, so an attribute that is not
    // read cannot pass unnoticed.
    mw::OpDef op = PriorBox()
                       .SetBool("flip", false)
                       .SetBool("clip", false)
                       .SetInt("img_w", 320)
                       .SetInt("img_h", 240)
                       .SetFloat("step_w", 16.f)
                       .SetFloat("step_h", 8.f)
                       .SetFloat("offset", 0.25f)
                       .SetInt("prior_num", 6)
                       .SetStrings("order", {"min", "max", "ratio"})
                       .SetBool("min_max_aspect_ratios_order", true);
    // The attribute entry remains but its list pointer is empty. Attach must treat that as an
    // empty list instead of following the pointer. The change has to come before the harness is
    // built from op.
    op.FindAttr("min_sizes")->float_list.reset();  // stored without a list
    OpHarness h(op);
    for (const TensorSpec& t : Tensors()) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const PriorBoxParam& p = h.KernelParam<PriorBoxParam>();
    EXPECT_TRUE(p.min_sizes.empty());
    EXPECT_FALSE(p.flip);
    EXPECT_FALSE(p.clip);
    EXPECT_EQ(p.img_w, 320);
    EXPECT_EQ(p.img_h, 240);
    EXPECT_FLOAT_EQ(p.step_w, 16.f);
    EXPECT_FLOAT_EQ(p.step_h, 8.f);
    EXPECT_FLOAT_EQ(p.offset, 0.25f);
    EXPECT_EQ(p.prior_num, 6);
    EXPECT_EQ(p.order, std::vector<std::string>({"min", "max", "ratio"}));
    EXPECT_TRUE(p.min_max_aspect_ratios_order);
  }
}

TEST(PriorBox, ChecksBoundTensorsAndLeavesOutputsToTheKernel) {
  // The expected dims equal the starting ones: boxes stays {2, 2} and vars stays without dims
  // after shape inference, because the operator leaves both for the kernel to size.
  const std::vector<OpCase> cases = {
      {"bound", PriorBox(), Tensors(), {{"boxes", {2, 2}}, {"vars", {}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(PriorBoxDeathTest, MissingVariablesAreFatalAtAttach) {
  // Each row drops a single tensor, one an input and one an output, so the name in the message
  // identifies the lookup that failed. Neither row reaches the shape check.
  const std::vector<OpCase> cases = {
      {"no Image variable", PriorBox(), {{"feat", {1, 8, 19, 19}}, {"boxes", {}}, {"vars", {}}},
       {}, {}, "Check failed: var: No var found for img"},
      {"no Variances variable", PriorBox(),
       {{"feat", {1, 8, 19, 19}}, {"img", {1, 3, 300, 300}}, {"boxes", {}}}, {}, {},
       "Check failed: var: No var found for vars"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
