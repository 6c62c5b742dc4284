// The proposal routines and both generate_proposals kernels: decoding with
// the size clamp, clipping, the size filter, the adaptive threshold and the
// visiting order of equal scores, computed by hand; then the kernels' LoD
// and counts over three images, version 2's zero row, the deterministic
// pre_nms_topN cut and the inputs they would read past.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "backends/host/math/proposals.h"
#include "operators/params/proposals.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace hm = host::math;
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

TEST(ProposalRoutines, DecodeClampsTheSizeExponent) {
  const float anchor[4] = {0, 0, 15, 15}, deltas[4] = {0.1f, 0.2f, 0, 10}, var[4] = {1, 1, 1, 1};
  float out[4];
  hm::DecodeAnchorDeltas(anchor, deltas, var, 1, true, out);
  // w = h = 16, centre (8, 8); the height grows by exp(4.1351666) = 62.5.
  EXPECT_TRUE(test::ExpectNear(std::vector<float>{1.6f, 11.2f - 500, 16.6f, 11.2f - 1 + 500},
                               std::vector<float>(out, out + 4), 1e-5f));
  const float halved[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  hm::DecodeAnchorDeltas(anchor, deltas, halved, 1, false, out);
  // Without the offset w = h = 15; dh 10 * 0.5 is clamped as well.
  const float h = 7.5f * std::exp(hm::kBoxSizeClamp);
  EXPECT_TRUE(test::ExpectNear(std::vector<float>{7.5f + 0.75f - 7.5f, 7.5f + 1.5f - h, 7.5f + 0.75f + 7.5f,
                                7.5f + 1.5f + h},
                               std::vector<float>(out, out + 4), 1e-5f));
}

TEST(ProposalRoutines, ClipAndSizeFilter) {
  // ImInfo (600, 800, 2): clipped to x <= 799, y <= 599, the scale unused.
  const float info[3] = {600, 800, 2};
  float boxes[8] = {-5, 590, 810, 700, 10, 10, 12, 11};
  hm::ClipBoxesToImage(info, false, true, 2, boxes);
  EXPECT_EQ(std::vector<float>(boxes, boxes + 8), (std::vector<float>{0, 590, 799, 599, 10, 10, 12, 11}));
  const float shape[2] = {600, 800};
  float plain[4] = {-5, 590, 810, 700};
  hm::ClipBoxesToImage(shape, false, false, 1, plain);
  EXPECT_EQ(std::vector<float>(plain, plain + 4), (std::vector<float>{0, 590, 800, 600}));

  // Widths 3, 1, 0 (+1 with the offset); scaled by 2: 2.5, 1.5, 1.
  const float sized[12] = {0, 0, 3, 3, 0, 0, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(hm::FilterSmallBoxes(sized, 3, info, true, true, 0.1f), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(hm::FilterSmallBoxes(sized, 3, info, true, true, 2.f), (std::vector<int32_t>{0}));
  EXPECT_EQ(hm::FilterSmallBoxes(sized, 3, info, false, true, 2.f), (std::vector<int32_t>{0, 1}));
  // min_size 0.1 is 1: without the offset a width of 1 passes, 0 does not.
  EXPECT_EQ(hm::FilterSmallBoxes(sized, 3, shape, false, false, 0.1f), (std::vector<int32_t>{0, 1}));
  // The centre must lie in the image: x 798 + 5 / 2 > 800.
  const float late[4] = {798, 0, 802, 4};
  EXPECT_TRUE(hm::FilterSmallBoxes(late, 1, info, true, true, 1.f).empty());
}

TEST(ProposalRoutines, AdaptiveThresholdAndEqualScores) {
  // A (0, 0, 99, 99) then k disjoint boxes, each kept, lowering 0.7 by 0.9
  // while above 0.5: 0.63, 0.567, 0.5103, 0.45927, 0.45927. The last
  // candidate covers rows 0..h-1 of A: overlap h / 100.
  struct Case {
    int disjoint;
    int rows;
    bool kept;
  };
  const std::vector<Case> cases = {{0, 64, false}, {0, 62, true}, {1, 57, false}, {1, 56, true},
                                   {2, 52, false}, {2, 51, true}, {3, 46, false}, {3, 45, true},
                                   {4, 46, false}, {4, 45, true}};
  for (const Case& c : cases) {
    std::vector<float> boxes = {0, 0, 99, 99}, scores = {0.9f};
    for (int k = 0; k < c.disjoint; ++k) {
      const float x = 200.f * (k + 1);
      boxes.insert(boxes.end(), {x, 0, x + 9, 9});
      scores.push_back(0.8f - 0.01f * k);
    }
    boxes.insert(boxes.end(), {0, 0, 99, static_cast<float>(c.rows - 1)});
    scores.push_back(0.1f);
    const int n = static_cast<int>(scores.size());
    const std::vector<int32_t> sel = hm::AdaptiveNms(boxes.data(), scores.data(), n, 0.7f, 0.9f, true);
    EXPECT_EQ(sel.size(), static_cast<size_t>(c.kept ? n : n - 1)) << c.disjoint << " " << c.rows;
  }
  // Identical boxes: overlap 1, the lower score goes; equal scores are
  // visited from the highest row down.
  const float same[8] = {0, 0, 9, 9, 0, 0, 9, 9};
  const float unequal[2] = {0.9f, 0.8f}, equal[2] = {0.5f, 0.5f};
  EXPECT_EQ(hm::AdaptiveNms(same, unequal, 2, 0.7f, 1.f, true), (std::vector<int32_t>{0}));
  EXPECT_EQ(hm::AdaptiveNms(same, equal, 2, 0.7f, 1.f, true), (std::vector<int32_t>{1}));
}

// Three images on a 1 x 5 map, one anchor per cell; deltas (0, 0, -10,
// -10) shrink an anchor below every size, zero deltas keep it.
struct ProposalsRun {
  TensorZent scores, deltas, im, anchors, variances, rois, probs, lod, num;
  ProposalsRun(const std::vector<std::vector<float>>& image_scores,
               const std::vector<std::vector<bool>>& tiny, int im_cols) {
    const int64_t n = static_cast<int64_t>(image_scores.size());
    std::vector<float> s, d, info, a, v;
    for (int64_t i = 0; i < n; ++i) {
      s.insert(s.end(), image_scores[i].begin(), image_scores[i].end());
      // Deltas [4, 1, 5]: channel k, then the cells.
      for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 5; ++c) d.push_back(k >= 2 && tiny[i][c] ? -10.f : 0.f);
      info.insert(info.end(), {600, 800});
      if (im_cols == 3) info.push_back(1);
    }
    for (int c = 0; c < 5; ++c) {
      a.insert(a.end(), {40.f * c, 0, 40.f * c + 31, 31});
      v.insert(v.end(), {1, 1, 1, 1});
    }
    test::SetTensor(&scores, {n, 1, 1, 5}, s);
    test::SetTensor(&deltas, {n, 4, 1, 5}, d);
    test::SetTensor(&im, {n, im_cols}, info);
    test::SetTensor(&anchors, {1, 5, 1, 4}, a);
    test::SetTensor(&variances, {1, 5, 1, 4}, v);
  }
  template <typename P>
  void Bind(P* p) {
    p->Scores = &scores;
    p->BboxDeltas = &deltas;
    p->Anchors = &anchors;
    p->Variances = &variances;
    p->RpnRois = &rois;
    p->RpnRoiProbs = &probs;
    p->RpnRoisLod = &lod;
    p->RpnRoisNum = &num;
    p->nms_thresh = 0.f;
    p->min_size = 8.f;
  }
};

const std::vector<std::vector<float>> kScores = {
    {0.5f, 0.9f, 0.1f, 0.7f, 0.3f}, {0.2f, 0.4f, 0.6f, 0.8f, 1.f}, {0.3f, 0.2f, 0.1f, 0.4f, 0.5f}};
const std::vector<std::vector<bool>> kTiny = {{false, false, true, false, true},
                                              {true, true, true, true, true},
                                              {true, false, true, true, false}};

std::vector<float> Anchor(int c) { return {40.f * c, 0, 40.f * c + 31, 31}; }

TEST(GenerateProposalsKernel, LoDAndCountsPerImage) {
  ProposalsRun r(kScores, kTiny, 3);
  operators::GenerateProposalsParam p;
  r.Bind(&p);
  p.ImInfo = &r.im;
  test::HostKernelFor("generate_proposals", kHostFloat, p)->Launch();
  EXPECT_EQ(r.rois.dims(), DDim({5, 4}));
  EXPECT_EQ(r.probs.dims(), DDim({5, 1}));
  EXPECT_EQ(r.rois.lod(), LoD({{0, 3, 3, 5}}));
  EXPECT_EQ(r.probs.lod(), LoD({{0, 3, 3, 5}}));
  EXPECT_EQ(test::Values<int64_t>(r.lod), (std::vector<int64_t>{3, 3, 5}));
  EXPECT_EQ(test::Values<int64_t>(r.num), (std::vector<int64_t>{3, 0, 2}));
  // Descending score: cells 1, 3, 0 of image 0; 4, 1 of image 2.
  std::vector<float> want;
  for (int c : {1, 3, 0, 4, 1}) for (float x : Anchor(c)) want.push_back(x);
  EXPECT_EQ(test::Values<float>(r.rois), want);
  EXPECT_EQ(test::Values<float>(r.probs), (std::vector<float>{0.9f, 0.7f, 0.5f, 0.5f, 0.2f}));
  EXPECT_EQ(r.anchors.dims(), DDim({5, 4}));  // viewed as rows
}

TEST(GenerateProposalsV2Kernel, AnImageWithoutBoxesAddsOneZeroRow) {
  ProposalsRun r(kScores, kTiny, 2);
  operators::GenerateProposalsV2Param p;
  r.Bind(&p);
  p.ImShape = &r.im;
  test::HostKernelFor("generate_proposals_v2", kHostFloat, p)->Launch();
  EXPECT_EQ(r.rois.lod(), LoD({{0, 3, 4, 6}}));
  EXPECT_EQ(test::Values<int64_t>(r.lod), (std::vector<int64_t>{3, 4, 6}));
  EXPECT_EQ(r.num.precision(), PrecisionType::kInt32);
  EXPECT_EQ(test::Values<int32_t>(r.num), (std::vector<int32_t>{3, 1, 2}));
  const std::vector<float> rois = test::Values<float>(r.rois);
  EXPECT_EQ(std::vector<float>(rois.begin() + 12, rois.begin() + 16), (std::vector<float>(4, 0.f)));
  EXPECT_EQ(test::Values<float>(r.probs)[3], 0.f);

  // pixel_offset false: zero deltas still give the anchors, the size test
  // alone filters.
  ProposalsRun plain({kScores[0]}, {kTiny[0]}, 2);
  p = {};
  plain.Bind(&p);
  p.ImShape = &plain.im;
  p.pixel_offset = false;
  test::HostKernelFor("generate_proposals_v2", kHostFloat, p)->Launch();
  std::vector<float> want;
  for (int c : {1, 3, 0}) for (float x : Anchor(c)) want.push_back(x);
  EXPECT_EQ(test::Values<float>(plain.rois), want);
}

TEST(GenerateProposalsKernel, PreNmsCutKeepsTheFirstOfEqualScores) {
  // Five equal scores, all boxes large: the cut keeps cells 0 and 1.
  ProposalsRun r({{0.5f, 0.5f, 0.5f, 0.5f, 0.5f}}, {{false, false, false, false, false}}, 3);
  operators::GenerateProposalsParam p;
  r.Bind(&p);
  p.ImInfo = &r.im;
  p.pre_nms_topN = 2;
  test::HostKernelFor("generate_proposals", kHostFloat, p)->Launch();
  std::vector<float> want = Anchor(0);
  for (float x : Anchor(1)) want.push_back(x);
  EXPECT_EQ(test::Values<float>(r.rois), want);
  // With suppression the equal scores are visited from the last cell down,
  // and post_nms_topN keeps the first two selected.
  p.nms_thresh = 0.5f;
  p.pre_nms_topN = 0;
  p.post_nms_topN = 2;
  test::HostKernelFor("generate_proposals", kHostFloat, p)->Launch();
  want = Anchor(4);
  for (float x : Anchor(3)) want.push_back(x);
  EXPECT_EQ(test::Values<float>(r.rois), want);
}

TEST(GenerateProposalsKernelDeathTest, InputsThatWouldBeReadPast) {
  struct Case {
    const char* label;
    void (*spoil)(ProposalsRun*);
    const char* fatal;
  };
  const std::vector<Case> cases = {
      {"anchors", [](ProposalsRun* r) { r->anchors.Resize({1, 4, 1, 4}); },
       "Anchors must hold H * W * A rows of 4"},
      {"variances", [](ProposalsRun* r) { r->variances.Resize({1, 4, 1, 4}); },
       "Variances must hold H * W * A rows of 4"},
      {"deltas", [](ProposalsRun* r) { r->deltas.Resize({1, 4, 1, 4}); },
       "must be [N, 4A, H, W] of Scores"},
      {"image rows", [](ProposalsRun* r) { r->im.Resize({0, 3}); }, "must hold 1 rows of 3"},
  };
  for (const Case& c : cases) {
    ProposalsRun r({kScores[0]}, {kTiny[0]}, 3);
    c.spoil(&r);
    operators::GenerateProposalsParam p;
    r.Bind(&p);
    p.ImInfo = &r.im;
    EXPECT_DEATH(test::HostKernelFor("generate_proposals", kHostFloat, p)->Launch(),
                 test::LiteralPattern(c.fatal))
        << c.label;
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
