// The host matrix NMS kernel against the O(n^2) reference written from the
// decay formulas, on clustered random boxes with both decays, then the edge
// table (strict thresholds, one candidate, identical boxes, background -1
// and 0, the top-k limits, the empty forms, IoU 1/7 of pixel boxes) and the
// order of equal scores.
#include "kernels/host/matrix_nms_compute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/kernels/kernel_runner.h"
#include "tests/support/registry_kernel.h"
#include "tools/networks/matrix_nms_reference.h"

namespace morvik {
namespace zent {
namespace {

using networks::RefMatrixNms;
using networks::RefMatrixNmsParams;
using networks::RefNmsResult;

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

struct MatrixNms {
  TensorZent boxes, scores, out, index, rois_num;
  operators::MatrixNmsParam param;

  explicit MatrixNms(const RefMatrixNmsParams& p) {
    param.background_label = p.background_label;
    param.nms_top_k = p.nms_top_k;
    param.keep_top_k = p.keep_top_k;
    param.score_threshold = static_cast<float>(p.score_threshold);
    param.post_threshold = static_cast<float>(p.post_threshold);
    param.normalized = p.normalized;
    param.use_gaussian = p.use_gaussian;
    param.gaussian_sigma = static_cast<float>(p.gaussian_sigma);
  }
  void Run(int n, int c, int m, const std::vector<float>& b, const std::vector<float>& s) {
    test::SetTensor(&boxes, {n, m, 4}, b);
    test::SetTensor(&scores, {n, c, m}, s);
    param.bboxes = &boxes;
    param.scores = &scores;
    param.out = &out;
    param.index = &index;
    param.rois_num = &rois_num;
    std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel("matrix_nms", kHostFloat);
    ASSERT_NE(k, nullptr);
    k->SetParam(param);
    k->Launch();
  }
  std::vector<int32_t> Counts() const { return test::Values<int32_t>(rois_num); }
};

// Boxes around three centres, so that many overlap.
std::vector<float> ClusteredBoxes(int n, uint32_t seed, float scale) {
  const std::vector<float> c = test::RandomFloats(n * 4, seed, 0.0f, 1.0f);
  std::vector<float> b(n * 4);
  for (int i = 0; i < n; ++i) {
    const float cx = 0.3f + 0.2f * static_cast<float>(i % 3), cy = 0.5f;
    const float x = cx + 0.1f * (c[i * 4] - 0.5f), y = cy + 0.1f * (c[i * 4 + 1] - 0.5f);
    const float w = 0.1f + 0.1f * c[i * 4 + 2], h = 0.1f + 0.1f * c[i * 4 + 3];
    b[i * 4] = (x - w) * scale, b[i * 4 + 1] = (y - h) * scale;
    b[i * 4 + 2] = (x + w) * scale, b[i * 4 + 3] = (y + h) * scale;
  }
  return b;
}

std::vector<double> D(const std::vector<float>& v) { return {v.begin(), v.end()}; }

TEST(MatrixNmsKernel, MatchesTheReferenceWithBothDecays) {
  // background, nms_top_k, keep_top_k, score and post thresholds, normalized, gaussian, sigma
  const std::vector<RefMatrixNmsParams> params = {
      {0, -1, -1, 0.05, 0.1, true, false, 2.0},
      {-1, 12, 20, 0.2, 0.15, true, true, 2.0},
      {1, 30, 7, 0.1, 0.05, false, true, 0.5},
      {2, 5, -1, 0.3, 0.0, false, false, 2.0},
  };
  const int n = 3, c = 4, m = 40;
  for (size_t pi = 0; pi < params.size(); ++pi) {
    SCOPED_TRACE("parameters " + std::to_string(pi));
    const RefMatrixNmsParams& p = params[pi];
    const std::vector<float> boxes = ClusteredBoxes(n * m, 5 + pi, p.normalized ? 1.f : 50.f);
    const std::vector<float> scores = test::RandomFloats(n * c * m, 11 + pi, 0.0f, 1.0f);
    MatrixNms k(p);
    k.Run(n, c, m, boxes, scores);
    networks::Margin margin;
    const RefNmsResult want = RefMatrixNms(D(boxes), D(scores), n, c, m, p, &margin);
    ASSERT_GT(margin.value, 1e-5);
    const int64_t kept = static_cast<int64_t>(want.rows.size() / 6);
    ASSERT_GT(kept, 0);
    EXPECT_EQ(k.out.dims(), DDim({kept, 6}));
    EXPECT_EQ(k.out.lod(), LoD({want.offsets}));
    EXPECT_EQ(k.index.lod(), LoD({want.offsets}));
    EXPECT_EQ(k.index.dims(), DDim({kept, 1}));
    EXPECT_TRUE(test::ExpectNear(want.rows, test::Values<float>(k.out), 1e-5));
    EXPECT_EQ(test::Values<int32_t>(k.index), std::vector<int32_t>(want.index.begin(), want.index.end()));
    std::vector<int32_t> counts;
    for (int i = 0; i < n; ++i) counts.push_back(static_cast<int32_t>(want.offsets[i + 1] - want.offsets[i]));
    EXPECT_EQ(k.Counts(), counts);
    // Decay, not only the thresholds, removed candidates.
    if (pi == 0) {
      EXPECT_LT(kept, static_cast<int64_t>(std::count_if(scores.begin(), scores.end(),
                                                         [](float s) { return s > 0.05f; })) * 3 / 4);
    }
  }
}

struct EdgeCase {
  const char* name;
  RefMatrixNmsParams p;
  int n, c, m;
  std::vector<float> boxes, scores;
  std::vector<float> rows;  // the expected Out
  std::vector<int32_t> index, counts;
};

TEST(MatrixNmsKernel, EdgeCases) {
  const float sig = std::exp(-2.f);  // gaussian decay of an identical box, sigma 2
  const std::vector<float> two_apart = {0, 0, 1, 1, 2, 2, 3, 3};
  const std::vector<float> same = {0, 0, 1, 1, 0, 0, 1, 1};
  const std::vector<float> corner = {0, 0, 1, 1, 1, 1, 2, 2};
  const RefMatrixNmsParams lin{-1, -1, -1, 0.0, 0.0, true, false, 2.0};
  RefMatrixNmsParams gauss = lin;
  gauss.use_gaussian = true;
  RefMatrixNmsParams strict = lin;
  strict.score_threshold = 0.3, strict.post_threshold = 0.6;
  RefMatrixNmsParams bg0 = lin, top0 = lin, keep0 = lin, keep1 = lin, pixels = lin;
  bg0.background_label = 0;
  top0.nms_top_k = 0;
  keep0.keep_top_k = 0;
  keep1.keep_top_k = 1;
  pixels.normalized = false;
  const std::vector<EdgeCase> cases = {
      // 0.3 equals the score threshold, 0.6 the post threshold: both dropped.
      {"strict thresholds", strict, 1, 1, 2, two_apart, {0.6f, 0.3f}, {}, {}, {0}},
      {"one candidate", strict, 1, 1, 2, two_apart, {0.7f, 0.3f}, {0, 0.7f, 0, 0, 1, 1}, {0}, {1}},
      {"identical, linear", lin, 1, 1, 2, same, {0.9f, 0.8f}, {0, 0.9f, 0, 0, 1, 1}, {0}, {1}},
      {"identical, gaussian", gauss, 1, 1, 2, same, {0.9f, 0.8f},
       {0, 0.9f, 0, 0, 1, 1, 0, 0.8f * sig, 0, 0, 1, 1}, {0, 1}, {2}},
      {"background -1", lin, 1, 2, 2, two_apart, {0.9f, 0.f, 0.f, 0.8f},
       {0, 0.9f, 0, 0, 1, 1, 1, 0.8f, 2, 2, 3, 3}, {0, 1}, {2}},
      {"background 0", bg0, 1, 2, 2, two_apart, {0.9f, 0.f, 0.f, 0.8f}, {1, 0.8f, 2, 2, 3, 3},
       {1}, {1}},
      {"nms_top_k 0", top0, 1, 1, 2, two_apart, {0.9f, 0.8f}, {}, {}, {0}},
      {"keep_top_k 0", keep0, 1, 1, 2, two_apart, {0.9f, 0.8f}, {}, {}, {0}},
      {"keep_top_k 1", keep1, 1, 1, 2, two_apart, {0.8f, 0.9f}, {0, 0.9f, 2, 2, 3, 3}, {1}, {1}},
      // Touching boxes: IoU 0 normalised, 1/7 in pixels (linear decay 6/7).
      {"touching, normalised", lin, 1, 1, 2, corner, {0.9f, 0.7f},
       {0, 0.9f, 0, 0, 1, 1, 0, 0.7f, 1, 1, 2, 2}, {0, 1}, {1 + 1}},
      {"touching, pixels", pixels, 1, 1, 2, corner, {0.9f, 0.7f},
       {0, 0.9f, 0, 0, 1, 1, 0, 0.7f * 6 / 7, 1, 1, 2, 2}, {0, 1}, {2}},
      // Two images, the first without detections; image 1's index is offset by M.
      {"empty first image", strict, 2, 1, 2, {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3},
       {0.1f, 0.2f, 0.1f, 0.9f}, {0, 0.9f, 2, 2, 3, 3}, {3}, {0, 1}},
      {"empty batch", strict, 2, 1, 2, std::vector<float>(16, 0.f), std::vector<float>(4, 0.1f),
       {}, {}, {0, 0}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    MatrixNms k(c.p);
    k.Run(c.n, c.c, c.m, c.boxes, c.scores);
    const int64_t kept = static_cast<int64_t>(c.rows.size() / 6);
    EXPECT_EQ(k.out.dims(), DDim({kept, 6}));
    EXPECT_EQ(k.index.dims(), DDim({kept, 1}));
    EXPECT_TRUE(test::ExpectNear(c.rows, test::Values<float>(k.out), 1e-6));
    EXPECT_EQ(test::Values<int32_t>(k.index), c.index);
    EXPECT_EQ(k.Counts(), c.counts);
    std::vector<uint64_t> offsets = {0};
    for (int32_t n : c.counts) offsets.push_back(offsets.back() + n);
    EXPECT_EQ(k.out.lod(), LoD({offsets}));
    EXPECT_EQ(k.index.lod(), LoD({offsets}));
  }
}

TEST(MatrixNmsKernel, EqualScoresComeOutInTheSameOrderOnEveryBuild) {
  // Seven disjoint boxes of one score: nms_top_k takes the first five (a
  // later equal score does not beat the heap's top), keep_top_k four of
  // them in the heap procedure's own order, the same with every standard
  // library.
  std::vector<float> boxes;
  for (int i = 0; i < 7; ++i) boxes.insert(boxes.end(), {2.f * i, 0, 2.f * i + 1, 1});
  RefMatrixNmsParams p{-1, 5, 4, 0.0, 0.0, true, false, 2.0};
  MatrixNms k(p);
  k.Run(1, 1, 7, boxes, std::vector<float>(7, 0.5f));
  EXPECT_EQ(test::Values<int32_t>(k.index), (std::vector<int32_t>{2, 3, 4, 1}));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
