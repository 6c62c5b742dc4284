// density_prior_box: its attributes (required, optional with defaults, the
// two density names of which the later wins), the bound-tensor checks, and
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
using operators::DensityPriorBoxParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Each call builds a fresh definition, so attributes chained on in one test cannot leak into
// another. Keep "offset" as the last setter, because the death test removes the last attribute and
// expects the failure to mention "offset".
mw::OpDef DensityPriorBox() {
  return MakeOp("density_prior_box")
      .Input("Input", {"feat"})
      .Input("Image", {"img"})
      .Output("Boxes", {"boxes"})
      .Output("Variances", {"vars"})
      .SetBool("clip", false)
      .SetFloats("fixed_sizes", {32.f, 64.f})
      .SetFloats("fixed_ratios", {1.f})
      .SetFloats("variances", {0.1f, 0.1f, 0.2f, 0.2f})
      .SetFloat("offset", 0.25f);
}

// "boxes" starts as {7}, which matches neither the feature map nor the image, and "vars" starts
// with rank 0. A shape inference that wrote to either output would therefore show.
std::vector<TensorSpec> Tensors() {
  return {{"feat", {1, 8, 2, 3}}, {"img", {1, 3, 64, 96}}, {"boxes", {7}}, {"vars", {}}};
}

TEST(DensityPriorBox, AttributesAndDefaults) {
  {
    // The order matters in each block: tensors are added first, Attach then binds the variables by
    // name, and only after that is the kernel's record read.
    OpHarness h(DensityPriorBox());
    for (const TensorSpec& t : Tensors()) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const DensityPriorBoxParam& p = h.KernelParam<DensityPriorBoxParam>();
    EXPECT_EQ(p.input, h.tensor("feat"));
    EXPECT_EQ(p.image, h.tensor("img"));
    EXPECT_EQ(p.boxes, h.tensor("boxes"));
    EXPECT_EQ(p.variances, h.tensor("vars"));
    EXPECT_FALSE(p.clip);
    EXPECT_EQ(p.fixed_sizes, std::vector<float>({32.f, 64.f}));
    EXPECT_EQ(p.fixed_ratios, std::vector<float>({1.f}));
    EXPECT_EQ(p.variance_values, std::vector<float>({0.1f, 0.1f, 0.2f, 0.2f}));
    EXPECT_FLOAT_EQ(p.offset, 0.25f);
    // Without "flip" and "aspect_ratios" the defaults stay.
    EXPECT_TRUE(p.flip);
    // None of the attributes behind the fields from here to min_max_aspect_ratios_order is set by
    // the base definition, so these values are the record's defaults.
    EXPECT_TRUE(p.aspect_ratios.empty());
    EXPECT_TRUE(p.min_sizes.empty());
    EXPECT_TRUE(p.max_sizes.empty());
    EXPECT_TRUE(p.density_sizes.empty());
    EXPECT_EQ(p.img_w, 0);
    EXPECT_EQ(p.step_w, 0.f);
    EXPECT_FALSE(p.flatten_to_2d);
    EXPECT_FALSE(p.min_max_aspect_ratios_order);
    EXPECT_EQ(h.op()->OpDebugName(), "density_prior_box");
  }
  {
    // Each optional attribute gets a value different from its default, such as flip false against
    // true or img_w 96 against 0, so an attribute that is not copied cannot pass unnoticed.
    mw::OpDef op = DensityPriorBox()
                       .SetInts("density_sizes", {1, 2})
                       .SetInts("densities", {4, 2})
                       .SetFloats("aspect_ratios", {2.f})
                       .SetFloats("min_sizes", {16.f})
                       .SetFloats("max_sizes", {32.f})
                       .SetBool("flip", false)
                       .SetInt("img_w", 96)
                       .SetInt("img_h", 64)
                       .SetFloat("step_w", 8.f)
                       .SetFloat("step_h", 4.f)
                       .SetInt("prior_num", 5)
                       .SetStrings("order", {"a"})
                       .SetBool("flatten_to_2d", true)
                       .SetBool("min_max_aspect_ratios_order", true);
    OpHarness h(op);
    for (const TensorSpec& t : Tensors()) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const DensityPriorBoxParam& p = h.KernelParam<DensityPriorBoxParam>();
    // Both density names feed this one field. "density_sizes" was set to {1, 2} and "densities"
    // after it to {4, 2}, and the second list replaces the first instead of extending it.
    EXPECT_EQ(p.density_sizes, std::vector<int>({4, 2}));
    EXPECT_EQ(p.aspect_ratios, std::vector<float>({2.f}));
    EXPECT_EQ(p.min_sizes, std::vector<float>({16.f}));
    EXPECT_EQ(p.max_sizes, std::vector<float>({32.f}));
    EXPECT_FALSE(p.flip);
    EXPECT_EQ(p.img_w, 96);
    EXPECT_EQ(p.img_h, 64);
    EXPECT_FLOAT_EQ(p.step_w, 8.f);
    EXPECT_FLOAT_EQ(p.step_h, 4.f);
    EXPECT_EQ(p.prior_num, 5);
    EXPECT_EQ(p.order, std::vector<std::string>({"a"}));
    EXPECT_TRUE(p.flatten_to_2d);
    // The attribute was set to true above, so false here means that the operator left the field at
    // its default.
    EXPECT_FALSE(p.min_max_aspect_ratios_order) << "not read by this operator";
  }
}

TEST(DensityPriorBox, ChecksBoundTensorsAndLeavesOutputsToTheKernel) {
  // The expected shapes equal the ones the outputs started with, {7} and rank 0. That is how the
  // case shows that attaching and shape inference leave both outputs alone.
  const std::vector<OpCase> cases = {
      {"bound", DensityPriorBox(), Tensors(), {{"boxes", {7}}, {"vars", {}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(DensityPriorBoxDeathTest, MissingVariablesAndRequiredAttributes) {
  mw::OpDef no_offset = DensityPriorBox();
  // This drops the last entry in the list, which is "offset" as long as the base definition sets
  // it last. Adding a setter after it would make this case remove another attribute.
  no_offset.attrs.erase(no_offset.attrs.end() - 1);
  // The last field of a case is the text expected from the fatal failure. The expected shapes stay
  // empty because no run gets as far as producing them. In the first case only "img" is left out,
  // so the lookup of that name is what has to fail.
  const std::vector<OpCase> cases = {
      {"no Image variable",
       DensityPriorBox(),
       {{"feat", {1, 8, 2, 3}}, {"boxes", {}}, {"vars", {}}},
       {},
       {},
       "Check failed: var: No var found for img"},
      {"no offset", no_offset, Tensors(), {}, {}, "offset"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
