// A model built with the tooling: a modulated deformable convolution with
// persistable Filter and Bias and a fused relu, Input, Offset and Mask fed,
// then the mean of its output. Run through the light predictor with the ARM
// kernel, the host kernel named by the kernel-type attribute, and without
// the attribute; checked against the naive deformable convolution as the
// batch changes (chunks of two images, the last one short).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/deformable_conv_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// {num, ic, ih, iw, oc, groups, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw}, the
// batch set per run; as many deformable groups as groups.
const test::ConvShape kShape{1, 4, 6, 5, 6, 2, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};

enum class Choice { kArm, kHost, kNone };

std::string ModelBytes(Choice choice, const test::DeformableData& d,
                       const std::vector<float>& bias) {
  const test::ConvShape& c = kShape;
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  const std::vector<int64_t> off = test::OffsetDims(c, c.groups);
  const std::vector<int64_t> mask = test::MaskDims(c, c.groups);
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, c.ic, c.ih, c.iw});
  b.AddTensorVar("off", mw::var_type::kFP32, {-1, off[1], off[2], off[3]});
  b.AddTensorVar("m", mw::var_type::kFP32, {-1, mask[1], mask[2], mask[3]});
  b.AddTensorVar("w", mw::var_type::kFP32, {c.oc, c.ic / c.groups, c.kh, c.kw}, true);
  b.AddTensorVar("b", mw::var_type::kFP32, {c.oc}, true);
  b.AddTensorVar("y", mw::var_type::kFP32, {-1, c.oc, c.oh(), c.ow()});
  b.AddTensorVar("avg", mw::var_type::kFP32, {1});
  b.AddFeed("x", 0);
  b.AddFeed("off", 1);
  b.AddFeed("m", 2);
  mw::OpDef& op = b.AddOp("deformable_conv")
                      .Input("Input", {"x"})
                      .Input("Offset", {"off"})
                      .Input("Mask", {"m"})
                      .Input("Filter", {"w"})
                      .Input("Bias", {"b"})
                      .Output("Output", {"y"})
                      .SetInts("strides", {c.sh, c.sw})
                      .SetInts("paddings", {c.pt, c.pl})
                      .SetInts("dilations", {c.dh, c.dw})
                      .SetInt("groups", c.groups)
                      .SetInt("deformable_groups", c.groups)
                      .SetInt("im2col_step", 2)
                      .SetBool("with_act", true)
                      .SetString("act_type", "relu");
  if (choice == Choice::kArm) {
    op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  } else if (choice == Choice::kHost) {
    op.KernelType("def", TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
  }
  b.AddOp("mean").Input("X", {"y"}).Output("Out", {"avg"});
  b.AddFetch("y", 0);
  b.AddFetch("avg", 1);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  writer.AddParam(mw::MakeParam("w", {c.oc, c.ic / c.groups, c.kh, c.kw}, d.w));
  writer.AddParam(mw::MakeParam("b", {c.oc}, bias));
  return writer.ToBytes();
}

void Feed(DizirPredictor* predictor, int index, const std::vector<int64_t>& dims,
          const std::vector<float>& values) {
  TensorZent* in = predictor->GetInput(index);
  in->Resize(dims);
  std::copy(values.begin(), values.end(), in->mutable_data<float>());
}

TEST(DeformableConvMeanModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  const test::DeformableData weights = test::MakeDeformableData(kShape, kShape.groups, 61);
  const std::vector<float> bias = test::RandomFloats(kShape.oc, 62, -0.5f, 0.5f);
  FusedActivation relu;
  relu.has_active = true;
  relu.active_type = ActivationType::kRelu;
  for (Choice choice : {Choice::kArm, Choice::kHost, Choice::kNone}) {
    SCOPED_TRACE(choice == Choice::kArm ? "arm" : choice == Choice::kHost ? "host" : "default");
    test::LogRecorder log;
    DizirPredictor predictor(ModelBytes(choice, weights, bias), true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    for (int n : {2, 3, 1}) {
      SCOPED_TRACE(n);
      test::ConvShape c = kShape;
      c.num = n;
      test::DeformableData d = test::MakeDeformableData(c, c.groups, 70 + n);
      d.w = weights.w;
      Feed(&predictor, 0, {n, c.ic, c.ih, c.iw}, d.in);
      Feed(&predictor, 1, test::OffsetDims(c, c.groups), d.offset);
      Feed(&predictor, 2, test::MaskDims(c, c.groups), d.mask);
      predictor.Run();

      const std::vector<float> want = test::NaiveDeformableConv(c, c.groups, d, bias.data(), relu);
      const TensorZent* y = predictor.GetOutput(0);
      EXPECT_EQ(y->dims(), DDim({n, c.oc, c.oh(), c.ow()}));
      EXPECT_TRUE(test::ExpectNear(
          want, std::vector<float>(y->data<float>(), y->data<float>() + y->numel()), 1e-4, 1e-5));
      double sum = 0;
      for (float v : want) sum += v;
      const TensorZent* avg = predictor.GetOutput(1);
      EXPECT_EQ(avg->dims(), DDim({1}));
      EXPECT_NEAR(avg->data<float>()[0], sum / want.size(), 1e-4);
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
