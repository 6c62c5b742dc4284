// The ROI perspective transform kernel: the identity square and the E = 2
// rectangle (worked matrices, sampled columns, mask), trapezoids, rotated
// and skewed regions against a reference homography, points on edges and
// within 1e-4 of the sampling range, a single output row, regions of two
// images or of image 0 without a LoD, zero-filled warp tables, and LoDs
// that do not describe the regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "backends/host/math/roi_perspective.h"
#include "operators/params/proposals.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"
#include "tests/support/perspective_reference.h"

namespace morvik {
namespace zent {
namespace {

namespace hm = host::math;
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

struct Warp {
  TensorZent x, rois, out, mask, matrix, idx, weight;
  operators::RoiPerspectiveTransformParam p;
  Warp(int64_t n, const std::vector<float>& map, const std::vector<float>& quads, int th, int tw,
       int64_t h = 4, int64_t w = 4) {
    const int64_t r = static_cast<int64_t>(quads.size() / 8);
    test::SetTensor(&x, {n, 1, h, w}, map);
    test::SetTensor(&rois, {r, 8}, quads);
    p = {};
    p.x = &x, p.rois = &rois, p.out = &out, p.mask = &mask, p.transfor_matrix = &matrix;
    p.out2in_idx = &idx, p.out2in_weight = &weight;
    p.transformed_height = th, p.transformed_width = tw;
    out.Resize({r, 1, th, tw});
    mask.Resize({r, 1, th, tw});
    matrix.Resize({r, 9});
  }
  std::vector<float> Run() {
    test::HostKernelFor("roi_perspective_transform", kHostFloat, p)->Launch();
    return test::Values<float>(out);
  }
};

std::vector<float> Ramp() {
  std::vector<float> v;
  for (int i = 0; i < 16; ++i) v.push_back(static_cast<float>(i + 1));
  return v;
}

TEST(RoiPerspectiveTransformKernel, IdentitySquareAndNarrowRectangle) {
  Warp square(1, Ramp(), {0, 0, 3, 0, 3, 3, 0, 3}, 4, 4);
  EXPECT_TRUE(test::ExpectNear(Ramp(), square.Run(), 1e-5f, 1e-5f));
  EXPECT_EQ(test::Values<int32_t>(square.mask), std::vector<int32_t>(16, 1));
  EXPECT_TRUE(test::ExpectNear(std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1},
                               test::Values<float>(square.matrix), 1e-5f, 1e-5f));
  // The warp tables are not computed: zeros of the output's shape.
  EXPECT_EQ(square.idx.dims(), DDim({1, 1, 4, 4}));
  EXPECT_EQ(test::Values<int32_t>(square.idx), std::vector<int32_t>(16, 0));
  EXPECT_EQ(test::Values<float>(square.weight), std::vector<float>(16, 0.f));

  // One unit wide: E = 2, the identity again; column 1 lies on the edge.
  Warp narrow(1, Ramp(), {0, 0, 1, 0, 1, 3, 0, 3}, 4, 4);
  const std::vector<float> got = narrow.Run();
  std::vector<float> want(16, 0.f);
  std::vector<int32_t> mask(16, 0);
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 2; ++u) want[v * 4 + u] = Ramp()[v * 4 + u], mask[v * 4 + u] = 1;
  EXPECT_TRUE(test::ExpectNear(want, got, 1e-5f, 1e-5f));
  EXPECT_EQ(test::Values<int32_t>(narrow.mask), mask);

  // A single output row: normalised height 1, so v = 0 maps to y0, and the
  // square gives E = 2 columns of width 3.
  Warp row(1, Ramp(), {0, 0, 3, 0, 3, 3, 0, 3}, 1, 4);
  EXPECT_TRUE(test::ExpectNear(std::vector<float>{1, 4, 0, 0}, row.Run(), 1e-5f, 1e-5f));
  EXPECT_EQ(test::Values<int32_t>(row.mask), (std::vector<int32_t>{1, 1, 0, 0}));
}

// Regions that are no axis-aligned rectangle, against the homography of
// the reference: the trapezoid and the general quadrilateral need the
// perspective terms M6 and M7, the rotated square and the parallelogram the
// cross terms M1 and M3. On the linear map f = 1 + 0.5 x + 2 y bilinear
// sampling is exact, so every sampled cell is f at the reference point.
TEST(RoiPerspectiveTransformKernel, QuadrilateralsAgainstTheFullTransform) {
  constexpr int kH = 6, kW = 7, kTh = 4, kTw = 6;
  const auto f = [](double x, double y) { return 1 + 0.5 * x + 2 * y; };
  std::vector<float> map;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) map.push_back(static_cast<float>(f(x, y)));
  struct Quad {
    const char* label;
    test::RefQuad q;
  };
  const std::vector<Quad> quads = {
      {"trapezoid", {{1, 5, 4, 2}, {1, 1, 4, 4}}},
      {"general quadrilateral", {{0.5, 5, 5.5, 1.5}, {0.5, 1.25, 4.5, 3.5}}},
      {"rotated square", {{3, 5, 3, 1}, {0.5, 2.5, 4.5, 2.5}}},
      {"parallelogram", {{1, 4, 5, 2}, {1, 1, 4, 4}}},
      {"narrow top, bottom on the map's last row", {{2.5, 3.5, 6, 0}, {0, 0, 5, 5}}},
  };
  for (const Quad& c : quads) {
    SCOPED_TRACE(c.label);
    std::vector<float> corners;
    for (int k = 0; k < 4; ++k) {
      corners.push_back(static_cast<float>(c.q.x[k]));
      corners.push_back(static_cast<float>(c.q.y[k]));
    }
    Warp warp(1, map, corners, kTh, kTw, kH, kW);
    const std::vector<float> got = warp.Run();
    const double nh = test::RefWarpHeight(kTh), nw = test::RefWarpWidth(c.q, kTh, kTw);
    const std::array<double, 9> h = test::RefHomography(c.q, nw, nh);
    EXPECT_TRUE(test::ExpectNear(std::vector<double>(h.begin(), h.end()),
                                 test::Values<float>(warp.matrix), 1e-4, 1e-4));
    std::vector<double> want;
    std::vector<int32_t> mask;
    for (int v = 0; v < kTh; ++v) {
      for (int u = 0; u < kTw; ++u) {
        double x, y;
        test::RefWarpPoint(h, u, v, &x, &y);
        const bool in = test::RefInConvexQuad(c.q, x, y, 1e-6) && x > -0.5 && x < kW - 0.5 &&
                        y > -0.5 && y < kH - 0.5;
        mask.push_back(in ? 1 : 0);
        // Within the tolerance past the last row the sample clamps to it.
        want.push_back(in ? f(x, std::min<double>(y, kH - 1)) : 0.0);
      }
    }
    EXPECT_EQ(test::Values<int32_t>(warp.mask), mask);
    EXPECT_TRUE(test::ExpectNear(want, got, 1e-4, 1e-4));
  }
}

TEST(RoiPerspectiveTransformKernel, EdgesAndTheSamplingRange) {
  const float xs[4] = {0, 3, 3, 0}, ys[4] = {0, 0, 3, 3};
  EXPECT_TRUE(hm::InQuad(3, 1.5f, xs, ys));
  EXPECT_TRUE(hm::InQuad(1.5f, 0, xs, ys));
  EXPECT_TRUE(hm::InQuad(3.00005f, 1.5f, xs, ys));
  EXPECT_FALSE(hm::InQuad(3.01f, 1.5f, xs, ys));
  EXPECT_FALSE(hm::InQuad(1.5f, -0.01f, xs, ys));
  EXPECT_TRUE(hm::InSampleRange(3.4998f, 1, 4, 4));
  EXPECT_FALSE(hm::InSampleRange(3.49995f, 1, 4, 4));
  EXPECT_FALSE(hm::InSampleRange(-0.49995f, 1, 4, 4));
  EXPECT_TRUE(hm::InSampleRange(-0.4998f, 1, 4, 4));
  EXPECT_FALSE(hm::InSampleRange(1, 3.5f, 4, 4));
}

TEST(RoiPerspectiveTransformKernel, ImagesFromTheLoD) {
  std::vector<float> map(16, 1.f);
  map.resize(32, 2.f);
  const std::vector<float> quads = {0, 0, 3, 0, 3, 3, 0, 3, 0, 0, 3, 0, 3, 3, 0, 3};
  Warp two(2, map, quads, 2, 2);
  two.rois.set_lod({{0, 1, 2}});
  std::vector<float> want(4, 1.f);
  want.resize(8, 2.f);
  EXPECT_TRUE(test::ExpectNear(want, two.Run(), 1e-6f));
  Warp plain(2, map, quads, 2, 2);
  EXPECT_TRUE(test::ExpectNear(std::vector<float>(8, 1.f), plain.Run(), 1e-6f));
}

TEST(RoiPerspectiveTransformKernelDeathTest, LoDsThatDoNotDescribeTheRegions) {
  const std::vector<float> quads = {0, 0, 3, 0, 3, 3, 0, 3, 0, 0, 3, 0, 3, 3, 0, 3};
  const std::vector<std::pair<LoD, const char*>> cases = {
      {{{0, 1}}, "the last offset is not the row count"},
      {{{0, 2, 1, 2}}, "LoD of ROIs, level 0"},
      {{{0, 0, 1, 2}}, "names more images than X holds"},
  };
  for (const auto& c : cases) {
    Warp w(2, std::vector<float>(32, 1.f), quads, 2, 2);
    w.rois.set_lod(c.first);
    EXPECT_DEATH(w.Run(), test::LiteralPattern(c.second));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
