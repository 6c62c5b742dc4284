// linspace and roi_perspective_transform: fields, the output precision and
// shapes, and the checks with their texts (soft for linspace's pointers,
// fatal for the ranks, the attributes and the ROI layout), plus the counts
// read through the checked reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/fill.h"
#include "operators/params/proposals.h"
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

// Leaves dtype unset so that the first round of the loop below can see the result of a missing
// attribute.
mw::OpDef Linspace() {
  return MakeOp("linspace").Input("Start", {"a"}).Input("Stop", {"b"}).Input("Num", {"n"}).Output(
      "Out", {"y"});
}

// The length of n follows from the values given: the default {5} makes a one-element tensor that
// holds 5, not a tensor of five elements. The last argument lets a case store the count in a
// precision that linspace refuses.
std::vector<TensorSpec> LinspaceTensors(std::vector<int64_t> start = {1},
                                        std::vector<double> num = {5},
                                        PrecisionType num_type = PrecisionType::kInt32) {
  return {{"a", start}, {"b", {1}}, {"n", {static_cast<int64_t>(num.size())}, {}, num, num_type},
          {"y", {}}};
}

TEST(LinspaceOpDeathTest, PrecisionShapesAndChecks) {
  // -1 is a marker for leaving the attribute out and is never passed to the operator; 2 and 5 are
  // set as they are.
  for (int dtype : {-1, 2, 5}) {
    OpHarness h(dtype < 0 ? Linspace() : Linspace().SetInt("dtype", dtype));
    for (const TensorSpec& t : LinspaceTensors()) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    // The length of Out is the value stored in Num. Num itself has dims {1}, so taking its dims
    // instead would give {1}.
    EXPECT_EQ(h.dims("y"), DDim({5}));
    // Just 2 leads to int32 here; 5 and the missing attribute both end in float.
    EXPECT_EQ(h.tensor("y")->precision(), dtype == 2 ? PrecisionType::kInt32 : PrecisionType::kFloat);
    const auto& p = h.KernelParam<operators::LinspaceParam>();
    EXPECT_EQ(p.Start, h.tensor("a"));
    EXPECT_EQ(p.Stop, h.tensor("b"));
    EXPECT_EQ(p.Num, h.tensor("n"));
    EXPECT_EQ(p.Out, h.tensor("y"));
    // A missing attribute is recorded as 0, yet the output above is float, so the record's 0 must
    // not be read as a request for some other type.
    EXPECT_EQ(p.dtype, dtype < 0 ? 0 : dtype);
    EXPECT_EQ(h.op()->OpDebugName(), "linspace");
  }
  // The check on Start is about rank, not element count: {3} passes although it has three
  // elements, while {1, 1} fails with one. A count of 0 is valid and gives dims {0}, and -2 is
  // fatal. An int64 count and a Num tensor without values are both refused with a text that
  // mentions Num. The last case lacks n and y, and the message names n, so Num is looked up before
  // Out.
  const std::vector<OpCase> cases = {
      {"three starts", Linspace(), LinspaceTensors({3}), {{"y", {5}}}},
      {"zero", Linspace(), LinspaceTensors({1}, {0}), {{"y", {0}}}},
      {"rank 2", Linspace(), LinspaceTensors({1, 1}), {}, {},
       "Check failed: (start_dims_size == 1): 2!==1 The shape of input start must be 1."},
      {"negative", Linspace(), LinspaceTensors({1}, {-2}), {}, {}, "linspace: Num must not be negative"},
      {"int64 count", Linspace(), LinspaceTensors({1}, {5}, PrecisionType::kInt64), {}, {}, "Num"},
      {"no count", Linspace(), {{"a", {1}}, {"b", {1}}, {"n", {1}}, {"y", {}}}, {}, {}, "Num"},
      {"no variable", Linspace(), {{"a", {1}}, {"b", {1}}}, {}, {}, "Check failed: var: No var found for n"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Height 8 and width 4 differ from each other and from the 32 by 32 input, so swapped or unread
// attributes would change the expected dims.
mw::OpDef Warp() {
  return MakeOp("roi_perspective_transform")
      .Input("X", {"x"})
      .Input("ROIs", {"r"})
      .Output("Out", {"y"})
      .Output("Mask", {"m"})
      .Output("TransformMatrix", {"t"})
      .Output("Out2InIdx", {"i"})
      .Output("Out2InWeights", {"w"})
      .SetFloat("spatial_scale", 0.5f)
      .SetInt("transformed_height", 8)
      .SetInt("transformed_width", 4);
}

// The LoD {0, 2, 5} splits five regions into two for the first image and three for the second,
// matching the batch of 2 in x. It still fits when a case passes {5, 4}, so there the column count
// is the one thing wrong.
std::vector<TensorSpec> WarpTensors(std::vector<int64_t> rois = {5, 8}) {
  return {{"x", {2, 3, 32, 32}}, {"r", rois, {{0, 2, 5}}}, {"y", {}}, {"m", {}},
          {"t", {}},            {"i", {}},                {"w", {}}};
}

// The harness at the top stops after Attach and checks just the record; shapes and fatal texts are
// left to the table, which starts from fresh definitions.
TEST(RoiPerspectiveTransformOpDeathTest, ShapesAndChecks) {
  OpHarness h(Warp());
  for (const TensorSpec& t : WarpTensors()) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const auto& p = h.KernelParam<operators::RoiPerspectiveTransformParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.rois, h.tensor("r"));
  EXPECT_EQ(p.out, h.tensor("y"));
  EXPECT_EQ(p.mask, h.tensor("m"));
  // The record spells some members differently from the operator's arguments: TransformMatrix
  // arrives in transfor_matrix, and Out2InWeights in out2in_weight.
  EXPECT_EQ(p.transfor_matrix, h.tensor("t"));
  EXPECT_EQ(p.out2in_idx, h.tensor("i"));
  EXPECT_EQ(p.out2in_weight, h.tensor("w"));
  // 0.5 has an exact binary form, so comparing floats with EXPECT_EQ is sound here.
  EXPECT_EQ(p.spatial_scale, 0.5f);
  EXPECT_EQ(p.transformed_height, 8);
  EXPECT_EQ(p.transformed_width, 4);
  EXPECT_EQ(h.op()->OpDebugName(), "roi_perspective_transform");
  // Out takes 5 from the rows of ROIs, 3 from the channels of x, then the height 8 and width 4,
  // which gives {5, 3, 8, 4}. Mask has the same layout with one channel, the two Out2In outputs
  // repeat the dims of Out, and the matrix output holds nine values per region. The LoD of ROIs is
  // expected on Out.
  const std::vector<OpCase> cases = {
      {"five regions", Warp(), WarpTensors(),
       {{"y", {5, 3, 8, 4}, {{0, 2, 5}}}, {"m", {5, 1, 8, 4}}, {"t", {5, 9}}, {"i", {5, 3, 8, 4}},
        {"w", {5, 3, 8, 4}}}},
      {"four columns", Warp(), WarpTensors({5, 4}), {}, {}, "Check failed: (rois_dims[1] == 8L): 4!==8"},
      {"scale 0", Warp().SetFloat("spatial_scale", 0.f), WarpTensors(), {}, {},
       "The spatial_scale must be greater than 0. But received: "},
      {"height 0", Warp().SetInt("transformed_height", 0), WarpTensors(), {}, {},
       "The transformed output height must be greater than 0. But received: 0"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
