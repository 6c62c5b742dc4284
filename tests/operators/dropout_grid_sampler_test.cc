// dropout: "is_test" as bool or int (and another type fatal), the Mask
// binding, the optional seed and attributes, the LoD; grid_sampler: the
// shape checks, the attributes and the missing variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/dropout.h"
#include "operators/params/grid.h"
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

// "is_test" is left out on purpose: the cases choose its value and its type, bool, int or string,
// themselves.
mw::OpDef Dropout() {
  return MakeOp("dropout").Input("X", {"x"}).Output("Out", {"y"}).SetFloat("dropout_prob", 0.3f);
}

// "mask" and "seed" are present even for definitions that do not name them, which shows that an
// unbound tensor stays untouched. The offsets {0, 1, 4} split the four rows of "x" into sequences
// of one and three rows.
std::vector<TensorSpec> DropoutTensors() {
  return {{"x", {4, 3}, {{0, 1, 4}}}, {"y", {}}, {"mask", {}}, {"seed", {1}}};
}

TEST(DropoutOp, IsTestMaskAndShapes) {
  // In the first case no Mask output is named, so "mask" keeps rank 0. In the second it is bound
  // and takes the shape of X, {4, 3}. The output takes both the shape and the LoD of X in either
  // mode.
  const std::vector<OpCase> cases = {
      {"is_test as int 1", Dropout().SetInt("is_test", 1), DropoutTensors(),
       {{"y", {4, 3}, {{0, 1, 4}}}, {"mask", {}}}},
      {"is_test false binds Mask", Dropout().SetBool("is_test", false).Output("Mask", {"mask"}),
       DropoutTensors(), {{"y", {4, 3}, {{0, 1, 4}}}, {"mask", {4, 3}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // The required attributes only: every field of the record.
  OpHarness h(Dropout().SetBool("is_test", true));
  for (const TensorSpec& t : DropoutTensors()) h.AddTensor(t);
  // Attaching succeeds without a Mask because "is_test" is true. With false, the same definition
  // is fatal, as the death test below shows.
  ASSERT_TRUE(h.Attach());
  const operators::DropoutParam& p = h.KernelParam<operators::DropoutParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.output, h.tensor("y"));
  EXPECT_EQ(p.seed_tensor, nullptr);
  EXPECT_EQ(p.mask, nullptr);
  // Exact comparison works here because the float is only stored and read back, with no arithmetic
  // in between.
  EXPECT_EQ(p.dropout_prob, 0.3f);
  EXPECT_TRUE(p.is_test);
  EXPECT_FALSE(p.fix_seed);
  EXPECT_EQ(p.seed, 0);
  EXPECT_EQ(p.dropout_implementation, "downgrade_in_infer");
  EXPECT_EQ(h.op()->OpDebugName(), "dropout");

  // The optional ones; a Seed naming a missing variable stays unbound.
  OpHarness all(Dropout()
                    .SetInt("is_test", 0)
                    .Input("Seed", {"seed"})
                    .Output("Mask", {"mask"})
                    .SetBool("fix_seed", true)
                    .SetInt("seed", 7)
                    .SetString("dropout_implementation", "upscale_in_train"));
  for (const TensorSpec& t : DropoutTensors()) all.AddTensor(t);
  ASSERT_TRUE(all.Attach());
  const operators::DropoutParam& q = all.KernelParam<operators::DropoutParam>();
  // Integer 0 reads as false, the counterpart of integer 1 in the table above. Since this is
  // training mode, the Mask output has to be named as well.
  EXPECT_FALSE(q.is_test);
  // The tensor and the integer attribute are both kept in the record: seed_tensor is bound while
  // seed still holds 7.
  EXPECT_EQ(q.seed_tensor, all.tensor("seed"));
  EXPECT_EQ(q.mask, all.tensor("mask"));
  EXPECT_TRUE(q.fix_seed);
  EXPECT_EQ(q.seed, 7);
  EXPECT_EQ(q.dropout_implementation, "upscale_in_train");
  // Seed is the lenient input: an unknown name leaves the pointer null and Attach still succeeds,
  // whereas an unknown name for X is fatal. Code that uses seed_tensor must therefore allow for
  // null even when the definition lists a Seed.
  OpHarness missing_seed(Dropout().SetBool("is_test", true).Input("Seed", {"nowhere"}));
  for (const TensorSpec& t : DropoutTensors()) missing_seed.AddTensor(t);
  ASSERT_TRUE(missing_seed.Attach());
  EXPECT_EQ(missing_seed.KernelParam<operators::DropoutParam>().seed_tensor, nullptr);
}

TEST(DropoutOpDeathTest, AttributeTypesAndVariables) {
  // Two different failures are covered for X: a name with no variable behind it, and an argument
  // that lists no name at all. The definition with the empty list also lacks "is_test" and
  // "dropout_prob", yet the expected text is the one about X. The last case is the rule for Mask:
  // it may be absent only when "is_test" is true.
  const std::vector<OpCase> cases = {
      {"is_test as a string", Dropout().SetString("is_test", "yes"), DropoutTensors(), {}, {},
       "Unsupported attribute type: the type of attribute `is_test` in DropoutOp should be int "
       "or bool."},
      {"no X variable", Dropout().SetBool("is_test", true), {{"y", {}}}, {}, {},
       "Check failed: var: No var found for x"},
      {"X lists no name", MakeOp("dropout").Input("X", {}).Output("Out", {"y"}), DropoutTensors(),
       {}, {}, "Check failed: !op_desc.Input(\"X\").empty(): dropout lists no variable for X"},
      {"Mask missing when training", Dropout().SetBool("is_test", false), DropoutTensors(), {}, {},
       "Check failed: !op_desc.Output(\"Mask\").empty(): dropout lists no variable for Mask"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// No attribute is set, so attaching this definition as it stands exposes the defaults. The output
// argument is called "Output" here, not "Out" as in the dropout definition.
mw::OpDef Sampler() {
  return MakeOp("grid_sampler").Input("X", {"x"}).Input("Grid", {"g"}).Output("Output", {"y"});
}

// Only the two input shapes vary between cases. The output starts with rank 0, so a shape found on
// it later must come from inference.
std::vector<TensorSpec> SamplerTensors(std::vector<int64_t> x, std::vector<int64_t> grid) {
  return {{"x", x}, {"g", grid}, {"y", {}}};
}

TEST(GridSamplerOp, ShapesAndAttributes) {
  ExpectOpCase({"x [1, 3, 5, 7], grid [1, 5, 7, 2]", Sampler(),
                SamplerTensors({1, 3, 5, 7}, {1, 5, 7, 2}), {{"y", {1, 3, 5, 7}}}});
  // The grid {1, 5, 7, 2} fits an input of {1, 3, 5, 7}: batch 1 matches, grid axes 1 and 2 match
  // input axes 2 and 3, and the last extent is 2. The unequal 5 and 7 would reveal swapped axes.
  OpHarness h(Sampler());
  for (const TensorSpec& t : SamplerTensors({1, 3, 5, 7}, {1, 5, 7, 2})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const operators::GridSamplerParam& p = h.KernelParam<operators::GridSamplerParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.grid, h.tensor("g"));
  EXPECT_EQ(p.out, h.tensor("y"));
  // These three values are the defaults. The second harness sets each attribute to something else
  // to prove that it is read.
  EXPECT_TRUE(p.align_corners);
  EXPECT_EQ(p.padding_mode, "zeros");
  EXPECT_EQ(p.mode, "bilinear");
  EXPECT_EQ(h.op()->OpDebugName(), "grid_sampler");
  OpHarness set(Sampler()
                    .SetBool("align_corners", false)
                    .SetString("padding_mode", "reflection")
                    .SetString("mode", "nearest"));
  for (const TensorSpec& t : SamplerTensors({1, 3, 5, 7}, {1, 5, 7, 2})) set.AddTensor(t);
  ASSERT_TRUE(set.Attach());
  const operators::GridSamplerParam& q = set.KernelParam<operators::GridSamplerParam>();
  EXPECT_FALSE(q.align_corners);
  EXPECT_EQ(q.padding_mode, "reflection");
  EXPECT_EQ(q.mode, "nearest");
}

TEST(GridSamplerOpDeathTest, ShapeChecksAndVariables) {
  // The grid {1, 7, 5, 2} breaks both the height and the width rule, and the expected text is for
  // the height, so that comparison comes first. The other extent cases break one rule each, such
  // as a width of 6 against 7. The rank cases need their check ahead of the extent comparisons,
  // because a shape with three axes has no dims[3] to compare.
  const std::vector<OpCase> cases = {
      {"grid height", Sampler(), SamplerTensors({1, 3, 5, 7}, {1, 7, 5, 2}), {}, {},
       "Check failed: (grid_dims[1] == x_dims[2]): 7!==5 Input(X) dims[2] and Input(Grid) "
       "dims[1] should be equal."},
      {"grid width", Sampler(), SamplerTensors({1, 3, 5, 7}, {1, 5, 6, 2}), {}, {},
       "Input(X) dims[3] and Input(Grid) dims[2] should be equal."},
      {"grid batch", Sampler(), SamplerTensors({2, 3, 5, 7}, {1, 5, 7, 2}), {}, {},
       "Input(X) dims[0] and Input(Grid) dims[0] should be equal."},
      {"last grid extent", Sampler(), SamplerTensors({1, 3, 5, 7}, {1, 5, 7, 3}), {}, {},
       "Check failed: (grid_dims[3] == 2): 3!==2 Input(Grid) dims[3] should be 2."},
      {"x rank", Sampler(), SamplerTensors({3, 5, 7}, {1, 5, 7, 2}), {}, {},
       "Check failed: (x_dims.size() == 4UL): 3!==4 Input must have 4 dimensions."},
      {"grid rank", Sampler(), SamplerTensors({1, 3, 5, 7}, {5, 7, 2}), {}, {},
       "Grid must have 4 dimensions."},
      {"no Grid variable", Sampler(), {{"x", {1, 3, 5, 7}}, {"y", {}}}, {}, {},
       "Check failed: var: No var found for g"},
      {"Output lists no name", MakeOp("grid_sampler").Input("X", {"x"}).Input("Grid", {"g"}),
       SamplerTensors({1, 3, 5, 7}, {1, 5, 7, 2}), {}, {},
       "grid_sampler lists no variable for Output"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
