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
#include "tools/networks/detection_models.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

std::vector<float> Values(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

TEST(CropDensityPriorModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(networks::CropDensityPriorModel(), true);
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
