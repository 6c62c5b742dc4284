// The RetinaNet output kernel: the adaptive threshold (0.6, 0.54, 0.486,
// then fixed), the score threshold of every level but the last, labels
// plus one and rows per image with their LoD, clipping in source-image
// pixels, the empty result and the keep_top_k cuts; and levels or image
// rows it would read past.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "operators/params/proposals.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// Zero deltas decode an anchor to itself (at scale 1).
struct Retina {
  std::vector<std::unique_ptr<TensorZent>> tensors;
  TensorZent info, out;
  operators::RetinanetDetectionOutputParam p;
  explicit Retina(int64_t images, float height = 600, float width = 800, float scale = 1) {
    std::vector<float> v;
    for (int64_t i = 0; i < images; ++i) v.insert(v.end(), {height, width, scale});
    test::SetTensor(&info, {images, 3}, v);
    p.im_info = &info;
    p.out = &out;
    p.score_threshold = 0.05f;
    p.nms_top_k = -1;
    p.nms_threshold = 0.6f;
    p.nms_eta = 1.f;
    p.keep_top_k = -1;
  }
  TensorZent* Add(const std::vector<int64_t>& dims, const std::vector<float>& values) {
    tensors.push_back(std::make_unique<TensorZent>());
    test::SetTensor(tensors.back().get(), dims, values);
    return tensors.back().get();
  }
  // scores [images][anchor][class]
  void AddLevel(const std::vector<std::vector<float>>& anchors,
                const std::vector<std::vector<std::vector<float>>>& scores) {
    const int64_t m = static_cast<int64_t>(anchors.size());
    const int64_t n = static_cast<int64_t>(scores.size());
    const int64_t c = static_cast<int64_t>(scores[0][0].size());
    std::vector<float> a, s;
    for (const auto& row : anchors) a.insert(a.end(), row.begin(), row.end());
    for (const auto& image : scores)
      for (const auto& row : image) s.insert(s.end(), row.begin(), row.end());
    p.anchors.push_back(Add({m, 4}, a));
    p.scores.push_back(Add({n, m, c}, s));
    p.bboxes.push_back(Add({n, m, 4}, std::vector<float>(n * m * 4, 0.f)));
  }
  std::vector<float> Run() {
    test::HostKernelFor("retinanet_detection_output", kHostFloat, p)->Launch();
    return test::Values<float>(out);
  }
};

TEST(RetinanetDetectionOutputKernel, AdaptiveThreshold) {
  // A (0, 0, 99, 99) and k disjoint boxes kept, then rows 0..h-1 of A:
  // overlap h / 100 against 0.54 (after A), 0.486 (after two), 0.486.
  struct Case {
    int disjoint, rows;
    bool kept;
  };
  const std::vector<Case> cases = {{0, 55, false}, {0, 53, true}, {1, 49, false},
                                   {1, 48, true},  {2, 49, false}, {2, 48, true}};
  for (const Case& c : cases) {
    Retina r(1);
    r.p.nms_eta = 0.9f;
    std::vector<std::vector<float>> anchors = {{0, 0, 99, 99}};
    std::vector<std::vector<float>> scores = {{0.9f}};
    for (int k = 0; k < c.disjoint; ++k) {
      anchors.push_back({200.f * (k + 1), 0, 200.f * (k + 1) + 9, 9});
      scores.push_back({0.8f - 0.1f * k});
    }
    anchors.push_back({0, 0, 99, static_cast<float>(c.rows - 1)});
    scores.push_back({0.1f});
    r.AddLevel(anchors, {scores});
    const size_t rows = r.Run().size() / 6;
    EXPECT_EQ(rows, anchors.size() - (c.kept ? 0 : 1)) << c.disjoint << " " << c.rows;
  }
}

TEST(RetinanetDetectionOutputKernel, LevelsImagesLabelsAndClipping) {
  // Level 0 drops scores at or below 0.5; the last keeps any positive one.
  Retina r(2);
  r.p.score_threshold = 0.5f;
  r.AddLevel({{0, 0, 9, 9}, {20, 0, 29, 9}},
             {{{0.5f, 0.9f}, {0.51f, 0.f}}, {{0.7f, 0.f}, {0.2f, 0.3f}}});
  r.AddLevel({{40, 0, 49, 9}}, {{{0.f, 0.05f}}, {{0.04f, 0.f}}});
  const std::vector<float> got = r.Run();
  EXPECT_EQ(r.out.dims(), DDim({5, 6}));
  EXPECT_EQ(r.out.lod(), LoD({{0, 3, 5}}));
  EXPECT_EQ(got, (std::vector<float>{2, 0.9f, 0, 0, 9, 9,  1, 0.51f, 20, 0, 29, 9,
                                     2, 0.05f, 40, 0, 49, 9,  // image 0
                                     1, 0.7f, 0, 0, 9, 9,  1, 0.04f, 40, 0, 49, 9}));

  // Width 800 at scale 2: x clipped to 399; the box halves.
  Retina clip(1, 600, 800, 2);
  clip.AddLevel({{700, 0, 900, 50}}, {{{0.8f}}});
  EXPECT_EQ(clip.Run(), (std::vector<float>{1, 0.8f, 350, 0, 399, 25}));
}

TEST(RetinanetDetectionOutputKernel, EmptyResultsAndCuts) {
  Retina none(2);
  none.AddLevel({{0, 0, 9, 9}}, {{{0.f}}, {{0.f}}});
  EXPECT_TRUE(none.Run().empty());
  EXPECT_EQ(none.out.dims(), DDim({0, 6}));
  EXPECT_EQ(none.out.lod(), LoD({{0, 0, 0}}));
  const std::vector<std::vector<float>> anchors = {{0, 0, 9, 9}, {20, 0, 29, 9}, {40, 0, 49, 9}};
  for (int keep : {0, 2, -1}) {
    Retina r(1);
    r.p.keep_top_k = keep;
    r.AddLevel(anchors, {{{0.3f}, {0.9f}, {0.6f}}});
    const std::vector<float> rows = r.Run();
    ASSERT_EQ(rows.size(), static_cast<size_t>(keep < 0 ? 18 : keep * 6)) << keep;
    if (keep != 0) { EXPECT_EQ(rows[1], 0.9f); }
  }
  // nms_top_k 1 keeps the best candidate of the level.
  Retina top(1);
  top.p.nms_top_k = 1;
  top.AddLevel(anchors, {{{0.3f}, {0.9f}, {0.6f}}});
  EXPECT_EQ(top.Run().size(), 6u);
}

TEST(RetinanetDetectionOutputKernelDeathTest, LevelsAndImageRows) {
  Retina classes(1);
  classes.AddLevel({{0, 0, 9, 9}}, {{{0.5f, 0.5f}}});
  classes.AddLevel({{0, 0, 9, 9}}, {{{0.5f, 0.5f, 0.5f}}});
  EXPECT_DEATH(classes.Run(), "every level must score 2 classes");
  Retina info(1);
  info.AddLevel({{0, 0, 9, 9}}, {{{0.5f}}});
  test::SetTensor(&info.info, {1, 2}, std::vector<float>{600, 800});
  EXPECT_DEATH(info.Run(), "must hold 1 rows of 3");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
