// A model built with the tooling holding box_clip (boxes of two images by
// their LoD, then of one image without LoD) and polygon_box_transform on a
// fed geometry map, run through the light predictor; checked against plain
// loops as the inputs change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Two runs feed random boxes and a random geometry map to one predictor, and both outputs must
// equal scalar loops exactly, with no tolerance. Since the predictor is built once, the second run
// also covers the move from 6 boxes with LoD to 5 without. An input is resized before its memory
// is requested, and outputs are read only after Run. Values copies a tensor's floats into a vector
// so gtest can compare whole outputs.
std::vector<float> Values(const TensorZent* t) {
  return std::vector<float>(t->data<float>(), t->data<float>() + t->numel());
}

TEST(BoxClipPolygonModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(networks::BoxClipPolygonModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  struct Run {
    int64_t rows, batch;
    LoD lod;
    std::vector<float> im_info;
  };
  // im_info holds three floats per image. With offsets {0, 4, 6}, boxes 0 to 3 use the first
  // triple and boxes 4 and 5 the second.
  const std::vector<Run> runs = {
      {6, 1, {{0, 4, 6}}, {480, 640, 2, 100, 50, 1}},
      {5, 2, {}, {300, 200, 0.5f}},
  };
  for (size_t r = 0; r < runs.size(); ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    const Run& run = runs[r];
    const std::vector<float> boxes = test::RandomFloats(run.rows * 4, 3 + r, -100.f, 700.f);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({run.rows, 4});
    // Set even when empty, so the offsets of the previous run, which end at 6, do not stay on a
    // 5-row input.
    in->set_lod(run.lod);
    std::copy(boxes.begin(), boxes.end(), in->mutable_data<float>());
    TensorZent* info = predictor.GetInput(1);
    info->Resize({static_cast<int64_t>(run.im_info.size() / 3), 3});
    std::copy(run.im_info.begin(), run.im_info.end(), info->mutable_data<float>());
    const int64_t geo_n = run.batch * 8 * 3 * 5;
    const std::vector<float> geo = test::RandomFloats(geo_n, 7 + r, -20.f, 20.f);
    TensorZent* g = predictor.GetInput(2);
    g->Resize({run.batch, 8, 3, 5});
    std::copy(geo.begin(), geo.end(), g->mutable_data<float>());
    predictor.Run();

    std::vector<float> want_clip(boxes.size());
    const std::vector<uint64_t> offsets =
        run.lod.empty() ? std::vector<uint64_t>{0, static_cast<uint64_t>(run.rows)} : run.lod[0];
    for (size_t i = 0; i + 1 < offsets.size(); ++i) {
      const float* im = &run.im_info[i * 3];
      // Even coordinates are bounded by im[1], odd ones by im[0]: {480, 640, 2} gives {319, 239},
      // and {300, 200, 0.5} gives {399, 599}.
      const float bound[2] = {std::round(im[1] / im[2]) - 1, std::round(im[0] / im[2]) - 1};
      for (uint64_t k = offsets[i] * 4; k < offsets[i + 1] * 4; ++k) {
        want_clip[k] = std::max(std::min(boxes[k], bound[k % 2]), 0.f);
      }
    }
    const TensorZent* clipped = predictor.GetOutput(0);
    EXPECT_EQ(clipped->dims(), DDim({run.rows, 4}));
    EXPECT_EQ(clipped->lod(), run.lod);
    EXPECT_EQ(Values(clipped), want_clip);

    std::vector<float> want_quads(geo_n);
    for (int64_t m = 0; m < run.batch * 8; ++m) {
      for (int64_t h = 0; h < 3; ++h) {
        for (int64_t w = 0; w < 5; ++w) {
          const int64_t k = (m * 3 + h) * 5 + w;
          // Eight channels per image is even, so the parity of m equals the channel's own parity.
          // For m = 1, h = 2, w = 3, k is 28 and the result is 8 - geo[28].
          want_quads[k] = static_cast<float>(4 * (m % 2 == 0 ? w : h)) - geo[k];
        }
      }
    }
    EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({run.batch, 8, 3, 5}));
    EXPECT_EQ(Values(predictor.GetOutput(1)), want_quads);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
