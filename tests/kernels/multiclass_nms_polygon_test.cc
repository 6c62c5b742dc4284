// The host multiclass NMS kernel on polygon boxes (8, 16, 24 and 32
// coordinates) against greedy suppression with a Sutherland-Hodgman
// overlap, with identical squares, polygons without area and a NaN
// coordinate.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernels/host/multiclass_nms_compute.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/registry_kernel.h"
#include "tools/networks/polygon_reference.h"

namespace morvik {
namespace zent {
namespace {

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

struct PolygonNms {
  TensorZent boxes, scores, out, index;
  operators::MulticlassNmsParam param;
  PolygonNms() {
    param.background_label = -1;
    param.nms_top_k = -1;
    param.keep_top_k = -1;
    param.score_threshold = 0.1f;
    param.nms_threshold = 0.4f;
    param.nms_eta = 1.f;
  }
  void Run(int n, int c, int m, int d, const std::vector<float>& b, const std::vector<float>& s) {
    test::SetTensor(&boxes, {n, m, d}, b);
    test::SetTensor(&scores, {n, c, m}, s);
    param.bboxes = &boxes;
    param.scores = &scores;
    param.out = &out;
    param.index = &index;
    std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel("multiclass_nms3", kHostFloat);
    ASSERT_NE(k, nullptr);
    k->SetParam(param);
    k->Launch();
  }
};

// Convex counter-clockwise polygons of `points` points of an ellipse,
// around a few centres so that many overlap.
std::vector<float> Polygons(int count, int points, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.f, 1.f);
  std::vector<float> out;
  for (int i = 0; i < count; ++i) {
    const float cx = 10.f + 6.f * static_cast<float>(i % 3) + u(rng), cy = 10.f + u(rng);
    const float rx = 2.f + 2.f * u(rng), ry = 2.f + 2.f * u(rng);
    const float start = u(rng);
    for (int k = 0; k < points; ++k) {
      const float a = start + 6.2831853f * (static_cast<float>(k) + 0.3f * u(rng)) / points;
      out.push_back(cx + rx * std::cos(a));
      out.push_back(cy + ry * std::sin(a));
    }
  }
  return out;
}

TEST(MulticlassNmsPolygons, MatchGreedySuppressionWithAConvexClip) {
  const int n = 2, c = 2, m = 18;
  for (int d : {8, 16, 24, 32}) {
    SCOPED_TRACE("coordinates " + std::to_string(d));
    const std::vector<float> boxes = Polygons(n * m, d / 2, d);
    const std::vector<float> scores = test::RandomFloats(n * c * m, 3 + d, 0.f, 1.f);
    PolygonNms k;
    k.Run(n, c, m, d, boxes, scores);
    std::vector<double> rows;
    std::vector<int32_t> index;
    std::vector<uint64_t> offsets = {0};
    networks::Margin margin;
    for (int i = 0; i < n; ++i) {
      const std::vector<double> b(boxes.begin() + i * m * d, boxes.begin() + (i + 1) * m * d);
      for (int cl = 0; cl < c; ++cl) {
        const std::vector<double> s(scores.begin() + (i * c + cl) * m,
                                    scores.begin() + (i * c + cl + 1) * m);
        for (int kept : networks::RefGreedyPolygonNms(b.data(), d / 2, s.data(), m, 0.1, 0.4, 1.0,
                                                      -1, &margin)) {
          rows.push_back(cl);
          rows.push_back(s[kept]);
          rows.insert(rows.end(), b.begin() + kept * d, b.begin() + (kept + 1) * d);
          index.push_back(i * m + kept);
        }
      }
      offsets.push_back(index.size());
    }
    ASSERT_GT(margin.value, 1e-5);
    // Suppression removed candidates.
    EXPECT_LT(index.size(), static_cast<size_t>(std::count_if(
                                scores.begin(), scores.end(), [](float v) { return v > 0.1f; })));
    EXPECT_EQ(k.out.dims(), DDim({static_cast<int64_t>(index.size()), d + 2}));
    EXPECT_EQ(k.out.lod(), LoD({offsets}));
    EXPECT_EQ(test::Values<int32_t>(k.index), index);
    EXPECT_TRUE(test::ExpectNear(rows, test::Values<float>(k.out), 1e-6));
  }
}

TEST(MulticlassNmsPolygons, IdenticalSquaresFlatPolygonsAndNaN) {
  const std::vector<float> square = {0, 0, 1, 0, 2, 0, 2, 1, 2, 2, 1, 2, 0, 2, 0, 1};
  const std::vector<float> flat = {0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0};
  std::vector<float> nan_square = square;
  nan_square[3] = std::nanf("");
  struct Case {
    const char* name;
    std::vector<float> first, second;
    std::vector<int32_t> kept;
  };
  const std::vector<Case> cases = {
      {"identical squares", square, square, {0}},
      // Eight-point squares (16 coordinates). Without area a polygon neither suppresses nor is suppressed.
      {"flat first", flat, square, {0, 1}},
      {"flat second", square, flat, {0, 1}},
      // A NaN coordinate does not reach the clipper and suppresses.
      {"NaN second", square, nan_square, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> boxes = c.first;
    boxes.insert(boxes.end(), c.second.begin(), c.second.end());
    PolygonNms k;
    k.Run(1, 1, 2, 16, boxes, {0.9f, 0.8f});
    EXPECT_EQ(test::Values<int32_t>(k.index), c.kept);
  }
  EXPECT_FLOAT_EQ(kernels::host::PolygonIoU(square.data(), square.data(), 16), 1.f);
  EXPECT_TRUE(std::isnan(kernels::host::PolygonIoU(square.data(), nan_square.data(), 16)));
  EXPECT_FLOAT_EQ(kernels::host::PolygonArea(square.data(), 16), 4.f);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
