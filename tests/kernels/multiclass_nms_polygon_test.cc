// The host multiclass NMS kernel on polygon boxes (8, 16, 24 and 32
// coordinates) against greedy suppression with a plain overlap, with
// identical squares, polygons without area and a NaN coordinate, and on
// degenerate integer polygons (self-intersecting, repeated and collinear
// vertices, shared and touching edges, a contour around a hole).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernels/host/multiclass_nms_compute.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/degenerate_quads.h"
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

// The kernel's rows and Index against greedy suppression with the even-odd
// overlap of the tooling, one image and one class.
void ExpectGreedySuppression(const std::vector<float>& boxes, int d, uint32_t seed) {
  const int m = static_cast<int>(boxes.size()) / d;
  const std::vector<float> scores = test::RandomFloats(m, seed, 0.f, 1.f);
  PolygonNms k;
  k.param.nms_threshold = 0.3141f;  // far from the small fractions integer polygons give
  k.Run(1, 1, m, d, boxes, scores);
  const std::vector<double> b(boxes.begin(), boxes.end()), s(scores.begin(), scores.end());
  networks::Margin margin;
  const std::vector<int> kept =
      networks::RefGreedyPolygonNms(b.data(), d / 2, s.data(), m, 0.1, 0.3141, 1.0, -1, &margin);
  ASSERT_GT(margin.value, 1e-5);
  EXPECT_EQ(test::Values<int32_t>(k.index), std::vector<int32_t>(kept.begin(), kept.end()));
  EXPECT_LT(kept.size(), static_cast<size_t>(std::count_if(scores.begin(), scores.end(),
                                                           [](float v) { return v > 0.1f; })));
}

TEST(MulticlassNmsPolygons, DegenerateIntegerPolygonsMatchGreedySuppression) {
  // Quadrilaterals, and octagons of two of them in a row (self-intersecting,
  // some with holes in their intersections).
  for (int d : {8, 16}) {
    SCOPED_TRACE("coordinates " + std::to_string(d));
    const std::vector<double> quads = test::DegenerateQuads(d == 8 ? 60 : 120, 4, 9);
    ExpectGreedySuppression(std::vector<float>(quads.begin(), quads.end()), d, 21 + d);
  }
}

TEST(MulticlassNmsPolygons, OverlapOfDegeneratePolygons) {
  const std::vector<float> square = {0, 0, 4, 0, 4, 4, 0, 4};
  struct Case {
    const char* name;
    std::vector<float> a, b;
    double overlap_area;  // exact
  };
  const std::vector<Case> cases = {
      {"a contour around a hole",
       {0, 0, 6, 0, 0, 6, 0, 0, 1, 1, 1, 3, 3, 1, 1, 1},
       {-1, -1, 3, -1, 7, -1, 7, 3, 7, 7, 3, 7, -1, 7, -1, 3},
       16},
      {"balanced bow-tie", {0, 0, 2, 2, 2, 0, 0, 2}, square, 2},
      {"unbalanced bow-tie", {0, 0, 4, 4, 4, 0, 0, 2}, square, 20.0 / 3},
      {"flat", {0, 0, 1, 1, 2, 2, 3, 3}, square, 0},
      {"touching edges", {4, 0, 8, 0, 8, 4, 4, 4}, square, 0},
      {"repeated vertex", {0, 0, 0, 0, 4, 0, 0, 4}, square, 8},
      {"crossing on an edge", {0, 2, 2, 1, 0, 0, 2, 3}, {1, 1, 3, 1, 3, 2, 1, 2}, 1.0 / 3},
      {"heights 0 and 1e-30",
       {1, 1e-30f, 1, 3, 1, 0, 2, 0},
       {4, 0, 6, 3, 5, 6, 0, 0},
       1e-30f / 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int d = static_cast<int>(c.a.size());
    const float inter = kernels::host::PolygonOverlapArea(c.a.data(), c.b.data(), d);
    EXPECT_NEAR(inter, c.overlap_area, 1e-6 * c.overlap_area);
    // The overlap as the plain formula says; a polygon without area or an
    // empty intersection gives 0, never 0 / 0.
    const std::vector<double> a(c.a.begin(), c.a.end()), b(c.b.begin(), c.b.end());
    const double want = networks::RefPolygonIoU(a.data(), b.data(), d / 2);
    const float iou = kernels::host::PolygonIoU(c.a.data(), c.b.data(), d);
    ASSERT_FALSE(std::isnan(iou));
    if (c.overlap_area == 0 || networks::RefPolygonArea(a.data(), d / 2) == 0) {
      EXPECT_EQ(iou, 0.f);
    } else {
      EXPECT_NEAR(iou, want, 1e-5 * std::fabs(want));
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
