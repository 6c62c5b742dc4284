// A model built with the tooling holding the two operators whose kernels
// the slicing and detection models leave out: a host crop with a static box
// and a host density_prior_box on a 2x2 feature map, run through the light
// predictor. Every operator names its kernel. Checked against plain loops
// and hand-computed boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {2, 3, 4});
  b.AddTensorVar("feat", mw::var_type::kFP32, {1, 1, 2, 2});
  b.AddTensorVar("image", mw::var_type::kFP32, {1, 3, 8, 8});
  b.AddTensorVar("box", mw::var_type::kFP32, {1, 2, 2});
  b.AddTensorVar("priors", mw::var_type::kFP32, {2, 2, 1, 4});
  b.AddTensorVar("vars", mw::var_type::kFP32, {2, 2, 1, 4});
  const auto host = [](mw::OpDef& op, const char* alias, PrecisionType p, DataLayoutType l) {
    op.KernelType(alias, TARGET(kHost), p, l);
  };
  host(b.AddFeed("x", 0), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  host(b.AddFeed("feat", 1), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  host(b.AddFeed("image", 2), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  // box = x[1:2, 1:3, 1:3]
  host(b.AddOp("crop")
           .Input("X", {"x"})
           .Output("Out", {"box"})
           .SetInts("shape", {1, 2, 2})
           .SetInts("offsets", {1, 1, 1}),
       "def", PRECISION(kFloat), DATALAYOUT(kAny));
  // One box of size 4 per cell of the 2x2 map over an 8x8 image (step 4).
  host(b.AddOp("density_prior_box")
           .Input("Input", {"feat"})
           .Input("Image", {"image"})
           .Output("Boxes", {"priors"})
           .Output("Variances", {"vars"})
           .SetBool("clip", false)
           .SetFloats("fixed_sizes", {4.f})
           .SetFloats("fixed_ratios", {1.f})
           .SetInts("densities", {1})
           .SetFloats("variances", {0.1f, 0.1f, 0.2f, 0.2f})
           .SetFloat("offset", 0.5f),
       "def", PRECISION(kFloat), DATALAYOUT(kNCHW));
  host(b.AddFetch("box", 0), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  host(b.AddFetch("priors", 1), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  host(b.AddFetch("vars", 2), "def", PRECISION(kAny), DATALAYOUT(kNCHW));
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

std::vector<float> Values(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

TEST(CropDensityPriorModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<float> x = test::SmallInts(24, seed, -9, 9);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({2, 3, 4});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    for (int i : {1, 2}) {
      TensorZent* t = predictor.GetInput(i);
      t->Resize(i == 1 ? DDim({1, 1, 2, 2}) : DDim({1, 3, 8, 8}));
      std::fill_n(t->mutable_data<float>(), t->numel(), 0.f);
    }
    predictor.Run();

    std::vector<float> want_box;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) want_box.push_back(x[(1 * 3 + 1 + i) * 4 + 1 + j]);
    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({1, 2, 2}));
    EXPECT_EQ(Values(predictor.GetOutput(0)), want_box);

    // Cell (h, w) is centred at ((w + 0.5) * 4, (h + 0.5) * 4); the box
    // spans 2 on each side, divided by the image's 8.
    std::vector<float> want_priors, want_vars;
    for (int h = 0; h < 2; ++h)
      for (int w = 0; w < 2; ++w) {
        const float cx = (w + 0.5f) * 4, cy = (h + 0.5f) * 4;
        for (float v : {(cx - 2) / 8, (cy - 2) / 8, (cx + 2) / 8, (cy + 2) / 8})
          want_priors.push_back(v);
        for (float v : {0.1f, 0.1f, 0.2f, 0.2f}) want_vars.push_back(v);
      }
    EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({2, 2, 1, 4}));
    EXPECT_TRUE(test::ExpectNear(want_priors, Values(predictor.GetOutput(1)), 1e-6));
    EXPECT_EQ(Values(predictor.GetOutput(2)), want_vars);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
