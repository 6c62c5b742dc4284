// affine_channel and affine_grid: shape checks per layout, output shapes
// from the attribute or the shape tensor, and the missing shape source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/affine.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::AffineChannelParam;
using operators::AffineGridParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// data_layout is left unset, so a case that uses this description as it stands exercises the NCHW
// default; other cases append the attribute to the result.
mw::OpDef Channel() {
  return MakeOp("affine_channel")
      .Input("X", {"x"})
      .Input("Scale", {"scale"})
      .Input("Bias", {"bias"})
      .Output("Out", {"out"});
}

// x carries a LoD while the expected outputs list none, which is how the table shows that the LoD
// is not passed on. Only x, scale and bias vary; out starts empty.
std::vector<TensorSpec> ChannelTensors(std::vector<int64_t> x, std::vector<int64_t> scale,
                                       std::vector<int64_t> bias) {
  return {{"x", x, {{0, 1, 2}}}, {"scale", scale}, {"bias", bias}, {"out", {}}};
}

TEST(AffineChannel, ShapesPerLayout) {
  // The channel extent is x_dims[1] for NCHW and x_dims[3] for NHWC. With x {2, 8, 5, 5} and a
  // scale of {8}, NCHW passes because 8 equals 8, while NHWC fails because the last extent is 5.
  const std::string nchw = "scale_dims[0] == x_dims[1] && bias_dims[0] == x_dims[1] test error!";
  const std::string nhwc = "scale_dims[0] == x_dims[3] && bias_dims[0] == x_dims[3] test error!";
  // A layout that is neither NCHW nor NHWC skips the channel comparison, so AnyLayout accepts 7
  // channels against a scale of 8. The scale {8} with bias {4} breaks the channel rule for bias as
  // well, yet the message expected is the one about unequal dims.
  const std::vector<OpCase> cases = {
      // The output takes the input dims, not its LoD.
      {"NCHW default", Channel(), ChannelTensors({2, 8, 5, 5}, {8}, {8}), {{"out", {2, 8, 5, 5}}}},
      {"NHWC", Channel().SetString("data_layout", "NHWC"), ChannelTensors({2, 5, 5, 8}, {8}, {8}),
       {{"out", {2, 5, 5, 8}}}},
      {"other layout passes", Channel().SetString("data_layout", "AnyLayout"),
       ChannelTensors({2, 5, 5, 7}, {8}, {8}), {{"out", {2, 5, 5, 7}}}},
      {"NHWC channels", Channel().SetString("data_layout", "NHWC"),
       ChannelTensors({2, 8, 5, 5}, {8}, {8}), {}, {nhwc}},
      {"NCHW channels", Channel(), ChannelTensors({2, 5, 5, 8}, {8}, {8}), {}, {nchw}},
      {"scale and bias differ", Channel(), ChannelTensors({2, 8, 5, 5}, {8}, {4}), {},
       {"scale_dims == bias_dims test error!"}},
      {"x rank", Channel(), ChannelTensors({2, 8, 5}, {8}, {8}), {}, {"x_dims.size() == 4 test error!"}},
      {"scale rank", Channel(), ChannelTensors({2, 8, 5, 5}, {8, 1}, {8}), {},
       {"scale_dims.size() == 1 test error!"}},
      {"bias rank", Channel(), ChannelTensors({2, 8, 5, 5}, {8}, {8, 1}), {},
       {"bias_dims.size() == 1 test error!"}},
      {"unbound bias", Channel(), {{"x", {2, 8, 5, 5}}, {"scale", {8}}, {"out", {}}}, {},
       {"param_.Bias test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // The shape cases do not show what the kernel receives, so the layout string is read back from
  // the parameters here.
  OpHarness h(Channel().SetString("data_layout", "NHWC"));
  for (const TensorSpec& t : ChannelTensors({2, 5, 5, 8}, {8}, {8})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(h.KernelParam<AffineChannelParam>().data_layout, "NHWC");
  EXPECT_EQ(h.op()->OpDebugName(), "affine_channel");
}

// The attribute is set even when the list is empty; an empty output_shape counts as not configured
// and makes the operator turn to the OutputShape input.
mw::OpDef Grid(std::vector<int32_t> output_shape) {
  return MakeOp("affine_grid")
      .Input("Theta", {"theta"})
      .Output("Output", {"grid"})
      .SetInts("output_shape", std::move(output_shape));
}

// Both shape tensors are present in each case but matter only when the description lists one as
// OutputShape. shape3 holds three values, one fewer than the operator needs.
std::vector<TensorSpec> GridTensors(std::vector<int64_t> theta) {
  return {{"theta", theta},
          {"grid", {}},
          {"shape", {4}, {}, {4, 3, 8, 8}, PrecisionType::kInt32},
          {"shape3", {3}, {}, {4, 3, 8}, PrecisionType::kInt32}};
}

TEST(AffineGrid, OutputShapeFromTheAttributeOrTheTensor) {
  // Only the last two entries of the output shape reach the grid; the batch comes from Theta. So
  // {1, 1, 16, 32} with Theta {4, 2, 3} gives {4, 16, 32, 2}, the final 2 being the coordinate
  // pair of each output point. With both sources given the attribute wins: the grid is 16 by 32,
  // not the 8 by 8 held in the tensor.
  const std::vector<OpCase> cases = {
      {"attribute", Grid({4, 3, 16, 32}), GridTensors({4, 2, 3}), {{"grid", {4, 16, 32, 2}}}},
      {"batch from Theta", Grid({1, 1, 16, 32}), GridTensors({4, 2, 3}), {{"grid", {4, 16, 32, 2}}}},
      {"tensor", Grid({}).Input("OutputShape", {"shape"}), GridTensors({4, 2, 3}),
       {{"grid", {4, 8, 8, 2}}}},
      {"attribute over tensor", Grid({4, 3, 16, 32}).Input("OutputShape", {"shape"}),
       GridTensors({4, 2, 3}), {{"grid", {4, 16, 32, 2}}}},
      {"three entries", Grid({4, 16, 32}), GridTensors({4, 2, 3}), {},
       {"param_.output_shape.size() == 4 test error!"}},
      {"Theta extents", Grid({4, 3, 16, 32}), GridTensors({4, 3, 2}), {},
       {"x_dims[1] == 2 && x_dims[2] == 3 test error!"}},
      {"Theta rank", Grid({4, 3, 16, 32}), GridTensors({4, 6}), {}, {"x_dims.size() == 3 test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // align_corners is set to false explicitly and read back below, together with the tensor pointer
  // that the shape cases cannot show.
  OpHarness h(Grid({}).Input("OutputShape", {"shape"}).SetBool("align_corners", false));
  for (const TensorSpec& t : GridTensors({4, 2, 3})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const AffineGridParam& p = h.KernelParam<AffineGridParam>();
  EXPECT_FALSE(p.align_corners);
  EXPECT_EQ(p.OutputShape, h.tensor("shape"));
  EXPECT_EQ(h.op()->OpDebugName(), "affine_grid");
}

// An attribute of the wrong length is only reported by the shape check, whereas these cases end
// the process.
TEST(AffineGridDeathTest, MissingOrShortShapeSourcesAreFatal) {
  // Listing OutputShape with no variable is not the same as leaving it out: the first fails on the
  // empty list, the second on the missing shape source. The short tensor fails because it has
  // three elements where four are needed.
  const std::vector<OpCase> cases = {
      {"neither source", Grid({}), GridTensors({4, 2, 3}), {}, {},
       "The input 'OutputShape' of affine_grid Op should not be null if 'output_shape' is not "
       "configured."},
      {"short shape tensor", Grid({}).Input("OutputShape", {"shape3"}), GridTensors({4, 2, 3}), {},
       {}, "the tensor OutputShape holds too few elements"},
      {"empty OutputShape list", Grid({}).Input("OutputShape", {}), GridTensors({4, 2, 3}), {}, {},
       "Check failed: !op_desc.Input(\"OutputShape\").empty(): affine_grid lists no variable for "
       "OutputShape"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
