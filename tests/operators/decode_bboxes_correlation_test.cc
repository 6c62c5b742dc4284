// decode_bboxes and correlation: shapes, the record, and the fatal checks
// of ranks, sizes and attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/correlation_op.h"
#include "operators/params/correlation.h"
#include "operators/params/detection.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

// The background label is left out, so the record test can see its default of 0.
mw::OpDef Decode(int batch_num, int num_priors) {
  return MakeOp("decode_bboxes")
      .Input("Loc", {"loc"})
      .Input("Prior", {"prior"})
      .Output("Bbox", {"y"})
      .SetInt("batch_num", batch_num)
      .SetInt("num_priors", num_priors)
      .SetInt("num_loc_classes", 1)
      .SetBool("share_location", true)
      .SetBool("variance_encoded_in_target", true)
      .SetString("code_type", "corner_size");
}

mw::OpDef Correlation(int pad, int kernel, int disp, int s1, int s2) {
  return MakeOp("correlation")
      .Input("Input1", {"a"})
      .Input("Input2", {"b"})
      .Output("Output", {"y"})
      .SetInt("pad_size", pad)
      .SetInt("kernel_size", kernel)
      .SetInt("max_displacement", disp)
      .SetInt("stride1", s1)
      .SetInt("stride2", s2)
      .SetInt("corr_type_multiply", 1);
}

TEST(DecodeBboxesOp, ShapesAndRecord) {
  // The output takes the shape of Loc, whose rows are batch_num x num_priors: 2 x 4 = 8. Prior may
  // be larger than required: 2 priors need 2 x 4 box values and as many variances, 16 in all, and
  // {2, 3, 4} holds 24.
  const std::vector<OpCase> cases = {
      {"4 boxes of 2 images",
       Decode(2, 4),
       {{"loc", {8, 4}}, {"prior", {2, 4, 4}}, {"y", {}}},
       {{"y", {8, 4}}}},
      {"more prior rows than needed",
       Decode(1, 2),
       {{"loc", {2, 4}}, {"prior", {2, 3, 4}}, {"y", {}}},
       {{"y", {2, 4}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(Decode(2, 4));
  h.AddTensor({"loc", {8, 4}});
  h.AddTensor({"prior", {2, 4, 4}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  const auto& p = h.KernelParam<operators::DecodeBboxesParam>();
  EXPECT_EQ(p.loc_data, h.tensor("loc"));
  EXPECT_EQ(p.prior_data, h.tensor("prior"));
  EXPECT_EQ(p.bbox_data, h.tensor("y"));
  EXPECT_EQ(p.batch_num, 2);
  EXPECT_EQ(p.num_priors, 4);
  EXPECT_EQ(p.num_loc_classes, 1);
  EXPECT_EQ(p.background_label_id, 0);
  EXPECT_TRUE(p.share_location);
  EXPECT_TRUE(p.variance_encoded_in_target);
  EXPECT_EQ(p.code_type, "corner_size");
  EXPECT_EQ(h.op()->OpDebugName(), "decode_bboxes");
}

TEST(DecodeBboxesOpDeathTest, RanksAndSizes) {
  // The size checks count elements. The negative cases are chosen so that the product still fits
  // Loc, -2 x -4 = 8 rows and 0 x -1 = 0 rows, which leaves the sign checks as the ones to catch
  // them. Three images of 4 boxes need 3 x 4 x 4 = 48 values against 32. Eight priors need 8 x 4 x
  // 2 = 64 values, variances included, against 32, while Loc itself fits.
  const std::vector<OpCase> cases = {
      {"Loc of rank 3",
       Decode(2, 4),
       {{"loc", {2, 4, 4}}, {"prior", {2, 4, 4}}, {"y", {}}},
       {},
       {},
       "Check failed: (param_.loc_data->dims().size() == 2): 3!==2"},
      {"Prior of rank 2",
       Decode(2, 4),
       {{"loc", {8, 4}}, {"prior", {8, 4}}, {"y", {}}},
       {},
       {},
       "Check failed: (param_.prior_data->dims().size() == 3): 2!==3"},
      {"negative batch_num",
       Decode(-2, -4),
       {{"loc", {8, 4}}, {"prior", {2, 4, 4}}, {"y", {}}},
       {},
       {},
       "Check failed: (param_.batch_num >= 0): -2!>=0 decode_bboxes: negative batch_num"},
      {"negative num_priors",
       Decode(0, -1),
       {{"loc", {0, 4}}, {"prior", {2, 4, 4}}, {"y", {}}},
       {},
       {},
       "Check failed: (param_.num_priors >= 0): -1!>=0 decode_bboxes: negative num_priors"},
      {"Loc short of boxes",
       Decode(3, 4),
       {{"loc", {8, 4}}, {"prior", {2, 4, 4}}, {"y", {}}},
       {},
       {},
       "32!==48 decode_bboxes: Loc must hold batch_num x num_priors boxes"},
      {"Prior short of variances",
       Decode(1, 8),
       {{"loc", {8, 4}}, {"prior", {1, 8, 4}}, {"y", {}}},
       {},
       {},
       "32!>=64 decode_bboxes: Prior must hold num_priors boxes and their variances"},
      {"missing Prior",
       Decode(2, 4),
       {{"loc", {8, 4}}, {"y", {}}},
       {},
       {},
       "Check failed: var: No var found for prior"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The channel count is the square of the displacements tried per axis, 2 x (max_displacement /
// stride2) + 1: 9 x 9 = 81 for stride2 1 and 5 x 5 = 25 for stride2 2. Each spatial extent is
// padded on both sides, loses max_displacement plus the kernel radius on both sides, and is
// divided by stride1.
TEST(CorrelationOp, OutputShapes) {
  const std::vector<test::TensorSpec> maps = {{"a", {1, 64, 48, 64}}, {"b", {1, 64, 48, 64}},
                                              {"y", {}}};
  // In the last case the radius of kernel 3 is 1, so height 7 gives 7 + 2 - 2 x (1 + 1) = 5, and 5
  // / 2 rounds up to 3; width 6 gives 4 / 2 = 2. In the others padding 4 cancels displacement 4,
  // so 48 x 64 is only divided by stride1.
  const std::vector<OpCase> cases = {
      {"81 displacements", Correlation(4, 1, 4, 1, 1), maps, {{"y", {1, 81, 48, 64}}}},
      {"stride2 2", Correlation(4, 1, 4, 1, 2), maps, {{"y", {1, 25, 48, 64}}}},
      {"stride1 2", Correlation(4, 1, 4, 2, 1), maps, {{"y", {1, 81, 24, 32}}}},
      {"kernel 3 rounds up",
       Correlation(1, 3, 1, 2, 1),
       {{"a", {2, 3, 7, 6}}, {"b", {2, 3, 7, 6}}, {"y", {}}},
       {{"y", {2, 9, 3, 2}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // The two strides differ here so that exchanging them would show in the record.
  OpHarness h(Correlation(4, 1, 4, 1, 2));
  for (const test::TensorSpec& t : maps) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const auto& p = h.KernelParam<operators::CorrelationParam>();
  EXPECT_EQ(p.input1, h.tensor("a"));
  EXPECT_EQ(p.input2, h.tensor("b"));
  EXPECT_EQ(p.output, h.tensor("y"));
  EXPECT_EQ(p.pad_size, 4);
  EXPECT_EQ(p.kernel_size, 1);
  EXPECT_EQ(p.max_displacement, 4);
  EXPECT_EQ(p.stride1, 1);
  EXPECT_EQ(p.stride2, 2);
  EXPECT_EQ(p.corr_type_multiply, 1);
  EXPECT_EQ(h.op()->OpDebugName(), "correlation");
}

TEST(CorrelationOpDeathTest, ChecksAreFatal) {
  const std::vector<test::TensorSpec> maps = {{"a", {1, 2, 5, 5}}, {"b", {1, 2, 5, 5}}, {"y", {}}};
  // Missing variables and wrong ranks are fatal for this operator, whereas the transposed
  // convolution reports them softly. The rank messages call the inputs X and Y although the
  // description names them Input1 and Input2. The strides are divisors in the shape rule, so zero
  // has to be refused before the shapes are computed.
  const std::vector<OpCase> cases = {
      {"missing Input1", Correlation(0, 1, 1, 1, 1), {{"b", {1, 2, 5, 5}}, {"y", {}}}, {}, {},
       "Check failed: param_.input1: "},
      {"missing Input2", Correlation(0, 1, 1, 1, 1), {{"a", {1, 2, 5, 5}}, {"y", {}}}, {}, {},
       "Check failed: param_.input2: "},
      {"missing Output", Correlation(0, 1, 1, 1, 1), {{"a", {1, 2, 5, 5}}, {"b", {1, 2, 5, 5}}},
       {}, {}, "Check failed: param_.output: "},
      {"3-D Input1", Correlation(0, 1, 1, 1, 1),
       {{"a", {2, 5, 5}}, {"b", {1, 2, 5, 5}}, {"y", {}}}, {}, {},
       "Check failed: (x_dims.size() == 4UL): 3!==4 Input(X) of CorrelationOp must be 4 dims. "
       "But received dims is: {2,5,5}"},
      {"3-D Input2", Correlation(0, 1, 1, 1, 1),
       {{"a", {1, 2, 5, 5}}, {"b", {2, 5, 5}}, {"y", {}}}, {}, {},
       "Check failed: (y_dims.size() == 4UL): 3!==4 Input(Y) of CorrelationOp must be 4 dims. "
       "But received dims is: {2,5,5}"},
      {"kernel_size 0", Correlation(0, 0, 1, 1, 1), maps, {}, {},
       "correlation: kernel_size must be 1 or more"},
      {"stride1 0", Correlation(0, 1, 1, 0, 1), maps, {}, {},
       "correlation: stride1 must be 1 or more"},
      {"stride2 0", Correlation(0, 1, 1, 1, 0), maps, {}, {},
       "correlation: stride2 must be 1 or more"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
