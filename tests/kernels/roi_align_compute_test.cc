// The roi_align kernel: on a linear map every cell equals the map at the
// cell's centre (bilinear sampling is exact there) for both grids, aligned
// or not, and a constant map stays constant; the border rules of single
// samples; images from RoisNum (int32 or int64) or the LoD; and the fatal
// texts of counts and offsets that do not describe the batch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "operators/params/proposals.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

struct AlignRun {
  TensorZent x, rois, num, out;
  operators::RoiAlignParam p;
  AlignRun(int64_t n, int64_t c, int64_t h, int64_t w, const std::vector<float>& map,
           const std::vector<float>& boxes, int ph, int pw) {
    test::SetTensor(&x, {n, c, h, w}, map);
    test::SetTensor(&rois, {static_cast<int64_t>(boxes.size() / 4), 4}, boxes);
    p.X = &x;
    p.ROIs = &rois;
    p.Out = &out;
    p.pooled_height = ph;
    p.pooled_width = pw;
    out.Resize({rois.dims()[0], c, ph, pw});
    rois.set_lod({{0, static_cast<uint64_t>(rois.dims()[0])}});
  }
  std::vector<float> Run() {
    test::HostKernelFor("roi_align", kHostFloat, p)->Launch();
    return test::Values<float>(out);
  }
};

TEST(RoiAlignKernel, LinearMapGivesTheCellCentre) {
  struct Case {
    int64_t c, h, w;
    int ph, pw, ratio;
    float scale;
    bool aligned;
  };
  const std::vector<Case> cases = {
      {1, 12, 16, 1, 1, 2, 1.f, false}, {3, 20, 17, 2, 3, -1, 0.5f, false},
      {2, 24, 24, 7, 7, 2, 1.f, true},  {1, 30, 9, 3, 1, 0, 0.25f, true},
  };
  // ROIs well inside the map (after scaling), of several sizes.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.h * 100 + k.ph);
    std::vector<float> map;
    for (int64_t c = 0; c < k.c; ++c)
      for (int64_t y = 0; y < k.h; ++y)
        for (int64_t x = 0; x < k.w; ++x) map.push_back(0.5f * x + 0.25f * y + c - 3);
    const float s = 1 / k.scale;
    const std::vector<float> boxes = {2 * s, 2 * s, 6.3f * s, 7.9f * s, 3 * s, 1.5f * s,
                                      4 * s, 2.2f * s};
    AlignRun r(1, k.c, k.h, k.w, map, boxes, k.ph, k.pw);
    r.p.spatial_scale = k.scale;
    r.p.sampling_ratio = k.ratio;
    r.p.aligned = k.aligned;
    const std::vector<float> got = r.Run();
    std::vector<float> want;
    for (int n = 0; n < 2; ++n) {
      const double off = k.aligned ? 0.5 : 0;
      const double x0 = boxes[n * 4] * k.scale - off, y0 = boxes[n * 4 + 1] * k.scale - off;
      double bw = (boxes[n * 4 + 2] - boxes[n * 4]) * k.scale;
      double bh = (boxes[n * 4 + 3] - boxes[n * 4 + 1]) * k.scale;
      if (!k.aligned) bw = std::max(bw, 1.0), bh = std::max(bh, 1.0);
      for (int64_t c = 0; c < k.c; ++c)
        for (int i = 0; i < k.ph; ++i)
          for (int j = 0; j < k.pw; ++j) {
            const double cx = x0 + (j + 0.5) * bw / k.pw, cy = y0 + (i + 0.5) * bh / k.ph;
            want.push_back(static_cast<float>(0.5 * cx + 0.25 * cy + c - 3));
          }
    }
    EXPECT_TRUE(test::ExpectNear(want, got, 1e-5f, 1e-5f));
    // A constant map stays constant.
    AlignRun flat(1, k.c, k.h, k.w, std::vector<float>(map.size(), 2.5f), boxes, k.ph, k.pw);
    flat.p = r.p;
    flat.p.X = &flat.x, flat.p.ROIs = &flat.rois, flat.p.Out = &flat.out;
    EXPECT_TRUE(test::ExpectNear(std::vector<float>(want.size(), 2.5f), flat.Run(), 1e-6f));
  }
}

TEST(RoiAlignKernel, BorderSamplesAndGrids) {
  // A 4 x 4 map of 5; one cell of one row of samples per case.
  struct Case {
    std::vector<float> roi;
    int ratio;
    bool aligned;
    float want;
  };
  const std::vector<Case> cases = {
      {{1, -1, 2, 0}, 1, false, 5.f},      // y = -0.5: clamped to row 0
      {{1, -2, 2, -1}, 1, false, 0.f},     // y = -1.5: outside
      {{1, -2.5f, 2, -0.5f}, 2, false, 2.5f},  // samples at -2 and -1: one counts 0
      {{1, 3.3f, 2, 4.3f}, 1, false, 5.f},  // y = height - 0.2: row 3, weight 1
      {{1, 1, 3, 1}, -1, true, 0.f},       // zero height, adaptive: no sample
      {{1, 1, 1.2f, 1.1f}, 1, false, 5.f},  // narrower than 1: widened
  };
  for (const Case& c : cases) {
    AlignRun r(1, 1, 4, 4, std::vector<float>(16, 5.f), c.roi, 1, 1);
    r.p.sampling_ratio = c.ratio;
    r.p.aligned = c.aligned;
    EXPECT_EQ(r.Run(), std::vector<float>{c.want}) << c.roi[1];
  }
  // A ROI 7.3 high and pooled height 2: bins of 3.65, four sample rows. On
  // a map of its row index the second cell's samples clamp at row 4, or lie
  // below the map (y > 5) and count 0.
  std::vector<float> rows;
  for (int y = 0; y < 5; ++y) rows.insert(rows.end(), 5, static_cast<float>(y));
  AlignRun tall(1, 1, 5, 5, rows, {0, 0, 1, 7.3f}, 2, 1);
  const std::vector<float> got = tall.Run();
  const float bin = 7.3f / 2;
  float sum = 0;
  for (int iy = 0; iy < 4; ++iy) {
    const float y = bin + (iy + 0.5f) * bin / 4;
    sum += y > 5 ? 0.f : std::min(y, 4.f);
  }
  EXPECT_NEAR(got[1], sum / 4, 1e-5f);
}

TEST(RoiAlignKernel, ImagesFromCountsOrLoD) {
  // Image 0 holds 1, image 1 holds 2; five ROIs, two of image 0.
  std::vector<float> map(16, 1.f);
  map.resize(32, 2.f);
  std::vector<float> boxes;
  for (int i = 0; i < 5; ++i) boxes.insert(boxes.end(), {0, 0, 1, 1});
  const std::vector<float> want = {1, 1, 2, 2, 2};
  AlignRun lod(2, 1, 4, 4, map, boxes, 1, 1);
  lod.rois.set_lod({{0, 2, 5}});
  EXPECT_EQ(lod.Run(), want);
  for (PrecisionType type : {PrecisionType::kInt32, PrecisionType::kInt64}) {
    AlignRun r(2, 1, 4, 4, map, boxes, 1, 1);
    r.rois.set_lod({});
    if (type == PrecisionType::kInt32) {
      test::SetTensor<int32_t>(&r.num, {2}, {2, 3});
    } else {
      test::SetTensor<int64_t>(&r.num, {2}, {2, 3});
    }
    r.p.RoisNum = &r.num;
    EXPECT_EQ(r.Run(), want);
  }
}

TEST(RoiAlignKernelDeathTest, CountsAndOffsetsThatDoNotDescribeTheBatch) {
  std::vector<float> boxes;
  for (int i = 0; i < 5; ++i) boxes.insert(boxes.end(), {0, 0, 1, 1});
  struct Case {
    std::vector<int32_t> counts;  // empty: no RoisNum
    LoD lod;
    const char* fatal;
  };
  const std::vector<Case> cases = {
      {{2, 2}, {}, "Check failed: (sum_roi_num == rois_num)"},
      {{1, 1, 3}, {}, "Check failed: (rois_batch_size == batch_size)"},
      {{-1, 6}, {}, "RoisNum holds a negative count"},
      {{}, {}, "Check failed: (lod.empty() == false)"},
      {{}, {{0, 1, 2, 5}}, "Check failed: (rois_batch_size == batch_size)"},
      {{}, {{0, 2, 4}}, "Check failed: (rois_num == rois_num_with_lod)"},
      {{}, {{0, 3, 2}}, "LoD of ROIs"},
      {{}, {{0, 2, 6}}, "LoD of ROIs"},
  };
  for (const Case& c : cases) {
    AlignRun r(2, 1, 4, 4, std::vector<float>(32, 1.f), boxes, 1, 1);
    r.rois.set_lod(c.lod);
    if (!c.counts.empty()) {
      test::SetTensor<int32_t>(&r.num, {static_cast<int64_t>(c.counts.size())}, c.counts);
      r.p.RoisNum = &r.num;
    }
    EXPECT_DEATH(r.Run(), test::LiteralPattern(c.fatal));
  }
  // A huge ROI with the adaptive grid: the table would pass 32-bit indexing.
  AlignRun huge(1, 1, 4, 4, std::vector<float>(16, 1.f), {0, 0, 1e30f, 1e30f}, 1, 1);
  EXPECT_DEATH(huge.Run(), "does not fit 32-bit indexing");
  // NaN coordinates give an empty grid, not an undefined conversion.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  AlignRun bad(1, 1, 4, 4, std::vector<float>(16, 1.f), {nan, 0, 2, nan}, 1, 1);
  EXPECT_EQ(bad.Run(), std::vector<float>{0.f});
}

}  // namespace
}  // namespace zent
}  // namespace morvik
