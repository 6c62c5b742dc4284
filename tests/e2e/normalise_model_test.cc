// A detector's input normalisation written with the tooling and run through
// the light predictor on the ARM element-wise kernels: (x - mean[c]) / 255,
// a per-channel subtraction and a division by a one-value parameter, then a
// one-value gain times the result (the one value as X). At 1 and 4 threads,
// on images large enough for the team to split the one-value passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

const std::vector<float> kMean = {123.675f, 116.28f, 103.53f};
constexpr float kScale = 255.0f;
constexpr float kGain = 3.0f;

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, 3, -1, -1});
  b.AddTensorVar("mean", mw::var_type::kFP32, {3}, true);
  b.AddTensorVar("scale", mw::var_type::kFP32, {1}, true);
  b.AddTensorVar("gain", mw::var_type::kFP32, {1}, true);
  b.AddTensorVar("centred", mw::var_type::kFP32, {-1, 3, -1, -1});
  b.AddTensorVar("normalised", mw::var_type::kFP32, {-1, 3, -1, -1});
  b.AddTensorVar("scaled", mw::var_type::kFP32, {-1, 3, -1, -1});
  b.AddFeed("x", 0);
  const auto arm_float = [](mw::OpDef& op) {
    op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
  };
  arm_float(b.AddOp("elementwise_sub")
                .Input("X", {"x"})
                .Input("Y", {"mean"})
                .Output("Out", {"centred"})
                .SetInt("axis", 1));
  arm_float(b.AddOp("elementwise_div")
                .Input("X", {"centred"})
                .Input("Y", {"scale"})
                .Output("Out", {"normalised"})
                .SetInt("axis", -1));
  arm_float(b.AddOp("elementwise_mul")
                .Input("X", {"gain"})
                .Input("Y", {"normalised"})
                .Output("Out", {"scaled"})
                .SetInt("axis", -1));
  b.AddFetch("normalised", 0);
  b.AddFetch("scaled", 1);
  mw::ContainerWriter writer(2);
  writer.set_program(prog)
      .AddParam(mw::MakeParam("mean", {3}, kMean))
      .AddParam(mw::MakeParam("scale", {1}, std::vector<float>{kScale}))
      .AddParam(mw::MakeParam("gain", {1}, std::vector<float>{kGain}));
  return writer.ToBytes();
}

std::vector<float> Values(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

TEST(NormaliseModel, OneValueDivisionAndGainThroughThePredictor) {
  test::ScopedDevice dev;
  for (int threads : {1, 4}) {
    dev.Threads(threads);
    DizirPredictor predictor(ModelBytes(), true);
    // 3 x 37 x 41 stays below the team's blocks, 2 x 3 x 64 x 45 above.
    for (const std::vector<int64_t>& dims :
         std::vector<std::vector<int64_t>>{{1, 3, 37, 41}, {2, 3, 64, 45}}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + DDim(dims).ToString());
      const int64_t plane = dims[2] * dims[3];
      const int64_t count = dims[0] * 3 * plane;
      // Pixel values 0 .. 255.
      const std::vector<float> x = test::SmallInts(static_cast<size_t>(count), 7, 0, 255);
      TensorZent* in = predictor.GetInput(0);
      in->Resize(dims);
      std::copy(x.begin(), x.end(), in->mutable_data<float>());
      predictor.Run();

      // The division by one value multiplies by the single-precision
      // 1 / 255, as the per-channel broadcast does in its scalar step.
      std::vector<float> normalised(count), scaled(count);
      for (int64_t i = 0; i < count; ++i) {
        const float centred = x[i] - kMean[(i / plane) % 3];
        normalised[i] = centred * (1.0f / kScale);
        scaled[i] = normalised[i] * kGain;
      }
      const TensorZent* out = predictor.GetOutput(0);
      EXPECT_EQ(out->dims(), DDim(dims));
      EXPECT_TRUE(test::BitEqual(normalised, Values(out)));
      const TensorZent* gained = predictor.GetOutput(1);
      EXPECT_EQ(gained->dims(), DDim(dims));
      EXPECT_TRUE(test::BitEqual(scaled, Values(gained)));
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
