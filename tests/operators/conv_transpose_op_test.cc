/*
 * Drives the transposed convolution operator with descriptions and tensor lists built here,
 * checking output shapes, the paddings and dilations it settles on, soft rejections, registration
 * and fatal errors. Transpose and ExampleTensors supply the description and the shapes, which
 * either go straight into an OpHarness or are packed into table rows. A harness gets its tensors
 * first and is then attached, shape-checked and shape-inferred in that order, and its output dims
 * are read last. One test also feeds the inferred output to a plain convolution and expects the
 * original extent back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/op_registry.h"
#include "operators/conv_transpose_op.h"
#include "operators/params/conv.h"
#include "tests/operators/conv_desc.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace test {
namespace {

using operators::ConvParam;
using operators::ConvTransposeOpZent;

// The worked example: input [1, 8, 5, 5], filter [8, 4, 3, 3], two groups.
const ConvGeometry kExample{{2, 2}, {1, 1}, {1, 1}, 2};
// The filter's first extent equals the 8 input channels, and its second times the groups gives the
// output channels: 4 x 2 = 8. With kExample each spatial extent becomes (5 - 1) x 2 - 1 - 1 + (3 -
// 1) + 1 = 9, the base that the other cases vary.
std::vector<TensorSpec> ExampleTensors() { return ConvTensors({1, 8, 5, 5}, {8, 4, 3, 3}); }

// An empty list or string leaves its attribute out of the description, so the defaults exercise
// absent attributes; one that is present but empty cannot be expressed here. A list of zeros such
// as {0, 0} is still set.
mw::OpDef Transpose(const ConvGeometry& g, const std::vector<int32_t>& output_size = {},
                    const std::vector<int32_t>& output_padding = {},
                    const std::string& algorithm = "") {
  mw::OpDef op = ConvDesc("conv2d_transpose", g);
  if (!output_size.empty()) op.SetInts("output_size", output_size);
  if (!output_padding.empty()) op.SetInts("output_padding", output_padding);
  if (!algorithm.empty()) op.SetString("padding_algorithm", algorithm);
  return op;
}

// An output padding has to stay below the larger of stride and dilation, not below the stride
// alone. The last row relies on this: padding 2 with stride 1 and dilation 3 is accepted and gives
// 4 x 1 + 3 x 2 + 1 + 2 = 13.
TEST(ConvTransposeOp, OutputShape) {
  struct Row {
    const char* label;
    mw::OpDef op;
    std::vector<TensorSpec> tensors;
    // Expected after the operator has worked on them, so they can differ from the description: two
    // paddings {1, 1} become four, and a padding algorithm can replace what was given.
    std::vector<int32_t> paddings, dilations;
    std::vector<int64_t> out;
  };
  // An output_size is taken as the extent itself and displaces output_padding when both are
  // present. SAME resets the dilations to 1 and derives the paddings: ceil(5 / 2) = 3 windows need
  // (3 - 1) x 2 + 3 - 5 = 2 cells, one per side. VALID drops the paddings, giving 8 + 3 = 11. Four
  // paddings run top, bottom, left, right: 8 - 0 - 1 + 3 = 10 rows and 8 - 2 - 3 + 3 = 6 columns.
  const std::vector<Row> rows = {
      {"example", Transpose(kExample), ExampleTensors(), {1, 1, 1, 1}, {1, 1}, {1, 8, 9, 9}},
      {"output_padding", Transpose(kExample, {}, {1, 1}), ExampleTensors(), {1, 1, 1, 1}, {1, 1},
       {1, 8, 10, 10}},
      {"output_padding in one dimension", Transpose(kExample, {}, {0, 1}), ExampleTensors(),
       {1, 1, 1, 1}, {1, 1}, {1, 8, 9, 10}},
      {"output_size at the top", Transpose(kExample, {10, 10}), ExampleTensors(), {1, 1, 1, 1},
       {1, 1}, {1, 8, 10, 10}},
      {"output_size at the bottom", Transpose(kExample, {9, 10}), ExampleTensors(),
       {1, 1, 1, 1}, {1, 1}, {1, 8, 9, 10}},
      {"output_size wins over output_padding", Transpose(kExample, {9, 9}, {1, 1}),
       ExampleTensors(), {1, 1, 1, 1}, {1, 1}, {1, 8, 9, 9}},
      {"SAME", Transpose({{2, 2}, {0, 0}, {2, 2}, 2}, {}, {}, "SAME"), ExampleTensors(),
       {1, 1, 1, 1}, {1, 1}, {1, 8, 9, 9}},
      {"VALID", Transpose(kExample, {}, {}, "VALID"), ExampleTensors(), {0, 0, 0, 0}, {1, 1},
       {1, 8, 11, 11}},
      {"four paddings", Transpose({{2, 2}, {0, 1, 2, 3}, {1, 1}}),
       ConvTensors({1, 3, 5, 5}, {3, 2, 3, 3}), {0, 1, 2, 3}, {1, 1}, {1, 2, 10, 6}},
      {"output_padding below a dilation above the stride",
       Transpose({{1, 1}, {0, 0}, {3, 3}}, {}, {2, 2}), ConvTensors({1, 3, 5, 5}, {3, 2, 3, 3}),
       {0, 0, 0, 0}, {3, 3}, {1, 2, 13, 13}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A fresh harness per row keeps one row's tensors and settings from reaching the next.
    OpHarness h(row.op);
    for (const TensorSpec& t : row.tensors) h.AddTensor(t);
    ExpectConvResult<ConvTransposeOpZent>(&h, row.out, row.paddings, row.dilations);
  }
}

// The output of a transposed convolution, convolved with the same geometry,
// gives back the transposed convolution's input extent; output paddings
// below the stride keep it so.
TEST(ConvTransposeOp, ConvolutionInvertsTheOutputSize) {
  int checked = 0;
  // With P the padding sum and D = dilation x (kernel - 1), the transposed extent is 5 x stride -
  // P + D + 1 + out_pad. Convolving it gives floor((5 x stride + out_pad) / stride) + 1 = 6, which
  // holds just while out_pad is below the stride; the innermost loop stops there for that reason.
  for (int32_t stride : {1, 2, 3}) {
    for (int32_t dilation : {1, 2}) {
      for (int32_t kernel : {1, 3, 4}) {
        for (const std::vector<int32_t>& pads :
             std::vector<std::vector<int32_t>>{{0, 0}, {1, 1}, {0, 1}, {2, 1}}) {
          for (int32_t out_pad = 0; out_pad < stride; ++out_pad) {
            const int64_t in = 6;
            SCOPED_TRACE(::testing::Message() << "stride " << stride << " dilation " << dilation
                                              << " kernel " << kernel << " pads " << pads[0]
                                              << "," << pads[1] << " output padding " << out_pad);
            // The column pair is the row pair reversed, so uneven paddings are tried both ways
            // round while the two sums stay equal.
            const ConvGeometry g{{stride, stride}, {pads[0], pads[1], pads[1], pads[0]},
                                 {dilation, dilation}};
            // Only the height gets the output padding, so applying it to the wrong dimension would
            // change the width.
            mw::OpDef t_op = Transpose(g, {}, {out_pad, 0});
            OpHarness t(t_op);
            // Height 6 and width 7 differ so that swapped dimensions show up in the final
            // comparison.
            for (const TensorSpec& s : ConvTensors({1, 2, in, in + 1}, {2, 3, kernel, kernel})) {
              t.AddTensor(s);
            }
            ASSERT_TRUE(t.Attach());
            ASSERT_TRUE(t.CheckShape());
            t.InferShape();
            const DDim t_out = t.dims("y");

            OpHarness c(ConvDesc("conv2d", g));
            // The same filter shape serves both directions: its 2 is the transposed input's
            // channel count and the convolution's output count, and its 3 the reverse.
            for (const TensorSpec& s :
                 ConvTensors({1, 3, t_out[2], t_out[3]}, {2, 3, kernel, kernel})) {
              c.AddTensor(s);
            }
            ASSERT_TRUE(c.Attach());
            ASSERT_TRUE(c.CheckShape());
            c.InferShape();
            EXPECT_EQ(c.dims("y"), DDim({1, 2, in, in + 1}));
            ++checked;
          }
        }
      }
    }
  }
  // Output paddings run from 0 to stride - 1, so the three strides contribute 1 + 2 + 3 = 6 pairs,
  // each met with 3 kernels, 4 paddings and 2 dilations: 144 rounds. A changed loop list must be
  // matched here.
  EXPECT_EQ(checked, 6 * 3 * 4 * 2);
}

TEST(ConvTransposeOp, CheckShapeRejects) {
  // These faults are reported as messages rather than ending the process, unlike those in
  // FaultyDescriptions. Each case is built to get past the earlier checks: the rank 3 filter also
  // has rank 3, and the 5-D filter matches its input, leaving 5 - 2 = 3 where 2 is wanted. In the
  // last case 8 channels in 3 groups leave a remainder of 2.
  const std::vector<OpCase> cases = {
      {"no input variable", Transpose(kExample), {{"w", {8, 4, 3, 3}}, {"y", {}}}, {},
       {"param_.x test error!"}},
      {"no filter variable", Transpose(kExample), {{"x", {1, 8, 5, 5}}, {"y", {}}}, {},
       {"param_.filter test error!"}},
      {"no output variable", Transpose(kExample), {{"x", {1, 8, 5, 5}}, {"w", {8, 4, 3, 3}}}, {},
       {"param_.output test error!"}},
      {"rank 3", Transpose(kExample), ConvTensors({1, 8, 5}, {8, 4, 3}), {},
       {"in_dims.size() == 4 || in_dims.size() == 5 test error!"}},
      {"ranks differ", Transpose(kExample), ConvTensors({1, 8, 5, 5}, {8, 4, 3, 3, 3}), {},
       {"in_dims.size() == filter_dims.size() check failed!", "4 != 5"}},
      {"5-D with two strides", Transpose(kExample), ConvTensors({1, 8, 5, 5, 5}, {8, 4, 3, 3, 3}),
       {}, {"in_dims.size() - param_.strides.size() == 2U test error!"}},
      {"channels not a multiple of groups", Transpose({{2, 2}, {1, 1}, {1, 1}, 3}),
       ExampleTensors(), {}, {"in_dims[1] % param_.groups == 0 test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(ConvTransposeOp, Registration) {
  for (const char* type : {"conv2d_transpose", "depthwise_conv2d_transpose"}) {
    std::shared_ptr<OpZent> op = OpCreatorRegistry::Global().Create(type);
    // The cast also yields null when the registry returned no operator, so this one assertion
    // covers a missing registration and a wrong class, and guards the calls below.
    ASSERT_NE(dynamic_cast<ConvTransposeOpZent*>(op.get()), nullptr) << type;
    EXPECT_EQ(op->OpDebugName(), "conv_transpose");
    EXPECT_FALSE(op->UsesShapeCache());
  }
  mw::OpDef op = Transpose(kExample);
  op.type = "depthwise_conv2d_transpose";
  op.Input("Bias", {"b"});
  OpHarness h(op);
  for (const TensorSpec& t : ExampleTensors()) h.AddTensor(t);
  TensorZent* b = h.AddTensor({"b", {8}});
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(h.KernelParam<ConvParam>().bias, b);
  // The depthwise type name does not alter the groups: the described 2 is kept, not replaced by
  // the 8 channels.
  EXPECT_EQ(h.KernelParam<ConvParam>().groups, 2);
}

TEST(ConvTransposeOpDeathTest, FaultyDescriptions) {
  mw::OpDef hard_swish = Transpose(kExample);
  hard_swish.SetBool("with_act", true).SetString("act_type", "hard_swish");
  const std::string paddings_text = "Paddings size should be the same or twice as the input size.";
  // The bounds follow from the example's extent 9 and stride 2: an output_size must be at least 9
  // and below 9 + 2 = 11, so 11 and 8 fall just outside. Output padding 2 fails because max(2, 1)
  // = 2 is not above it. Lists that are too short and too long are caught by different checks,
  // hence the different texts. For two strides only two or four paddings pass; three strides need
  // six.
  const std::vector<OpCase> cases = {
      {"output_size too large", Transpose(kExample, {11, 11}), ExampleTensors(), {}, {},
       "Check failed: (param_.output_size[i] < output_shape[i + 2] + param_.strides[i]): 11!<11 "
       "set output_size error, the output_size should less than 11, but the value is 11"},
      {"output_size too small", Transpose(kExample, {9, 8}), ExampleTensors(), {}, {},
       "Check failed: (param_.output_size[i] >= output_shape[i + 2]): 8!>=9 set output_size "
       "error, the output_size should greater than or equal to 9, but the value is 8"},
      {"output_padding at the stride", Transpose(kExample, {}, {2, 2}), ExampleTensors(), {}, {},
       "Check failed: (param_.output_padding[i] < (std::max)(param_.strides[i], dilations[i])): "
       "2!<2 the output_padding should be less than max(strides, dilations), but output_padding "
       "is 2, strides is 2, dilations is 1"},
      {"negative output_padding", Transpose(kExample, {}, {0, -1}), ExampleTensors(), {}, {},
       "Check failed: (param_.output_padding[i] >= 0): -1!>=0 the output_padding should be "
       "great than 0, but output_padding is -1"},
      {"output_padding shorter than the strides", Transpose(kExample, {}, {1}), ExampleTensors(),
       {}, {},
       "Check failed: (param_.output_padding.size() == param_.strides.size()): 1!==2 the size of "
       "output_padding and the size of stride should be same, but output_padding's size is 1, "
       "stride's size is 2"},
      {"output_size longer than the strides", Transpose(kExample, {9, 9, 9}), ExampleTensors(),
       {}, {},
       "Check failed: (param_.output_size.size() <= param_.strides.size()): 3!<=2 "
       "conv2d_transpose: at most one output_size per stride"},
      {"output_padding longer than the strides", Transpose(kExample, {}, {0, 0, 0}),
       ExampleTensors(), {}, {},
       "Check failed: (param_.output_padding.size() <= param_.strides.size()): 3!<=2 "
       "conv2d_transpose: at most one output_padding per stride"},
      {"unfusable activation", hard_swish, ExampleTensors(), {}, {},
       "Check failed: false: The fused conv only supports fuse with relu and leaky relu"},
      {"one padding", Transpose({{2, 2}, {1}, {1, 1}, 2}), ExampleTensors(), {}, {},
       paddings_text},
      {"three paddings", Transpose({{2, 2}, {1, 1, 1}, {1, 1}, 2}), ExampleTensors(), {}, {},
       paddings_text},
      {"six paddings", Transpose({{2, 2}, {1, 1, 1, 1, 1, 1}, {1, 1}, 2}), ExampleTensors(), {},
       {}, paddings_text},
      {"5-D: four paddings for three strides",
       Transpose({{1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1}, 2}),
       ConvTensors({1, 8, 5, 5, 5}, {8, 4, 3, 3, 3}), {}, {},
       "4!==6 conv2d_transpose: two paddings per stride are needed"},
      {"groups 0", Transpose({{2, 2}, {1, 1}, {1, 1}, 0}), ExampleTensors(), {}, {},
       "Check failed: (param.groups > 0): 0!>0 conv2d_transpose: groups must be positive"},
      {"stride 0", Transpose({{0, 2}, {1, 1}, {1, 1}, 2}), ExampleTensors(), {}, {},
       "Check failed: (stride > 0): 0!>0 conv2d_transpose: every stride must be positive"},
      {"three dilations", Transpose({{2, 2}, {1, 1}, {1, 1, 1}, 2}), ExampleTensors(), {}, {},
       "3!==2 conv2d_transpose: one dilation per stride is needed"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace test
}  // namespace zent
}  // namespace morvik
