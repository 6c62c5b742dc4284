// A three-level RetinaNet output through the light predictor: anchors from
// anchor_generator per level (viewed as rows by reshape2), fed deltas and
// class scores, retinanet_detection_output over two images, at 1 and 4
// threads. Checked against a double reference written here: per level the
// candidates above the threshold (any positive score on the last level),
// decoded in source-image pixels, greedy suppression per class, the best
// keep_top_k per image; its decisions must lie far from their thresholds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/box_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/detection_models.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using namespace networks::retinanet_model;  // NOLINT

// Deltas and scores hold the rows of all images one after another, while the anchors are a single
// set per level that both images share. The anchors are filled in only after the run, because they
// are outputs of the predictor.
struct Level {
  std::vector<float> deltas, scores, anchors;
};

// Rows (label + 1, score, box) of one image and its decision margin.
std::vector<double> Reference(const std::vector<Level>& levels, int image, double h, double w,
                              double scale, test::Margin* margin) {
  struct Det {
    double box[4];
    double score;
  };
  // Boxes are grouped by class across all levels, so suppression also works between boxes of
  // different levels.
  std::vector<std::vector<Det>> by_class(kClasses);
  for (int l = 0; l < kLevels; ++l) {
    const int m = Anchors(l);
    const double threshold = l + 1 == kLevels ? 0.0 : kScoreThreshold;
    std::vector<std::pair<double, int>> cand;
    for (int i = 0; i < m * kClasses; ++i) {
      // Index i counts anchor by anchor, with the classes of one anchor side by side; the image's
      // offset skips the rows of earlier images.
      const double s = levels[l].scores[(image * m) * kClasses + i];
      // The margin collects how close each decision comes to its threshold, so the test can tell
      // that float rounding in the kernel could not have flipped one.
      margin->Note(s, threshold);
      if (s > threshold) cand.emplace_back(s, i);
    }
    std::stable_sort(cand.begin(), cand.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    if (cand.size() > static_cast<size_t>(kNmsTopK)) {
      // The cut depends on the gap between the last score kept and the first one dropped, so that
      // gap is noted before the list is shortened.
      margin->Note(cand[kNmsTopK - 1].first, cand[kNmsTopK].first);
      cand.resize(kNmsTopK);
    }
    for (const auto& c : cand) {
      // This undoes the flat index: the quotient is the anchor and the remainder, used below, is
      // the class.
      const int a = c.second / kClasses;
      const float* an = &levels[l].anchors[a * 4];
      const float* d = &levels[l].deltas[(image * m + a) * 4];
      // Corners are inclusive pixels, hence the + 1: an anchor from 0 to 15 is 16 wide. With zero
      // deltas its centre is 8 and its half width 8, so the box runs from 0 to 8 + 8 - 1 = 15
      // again.
      const double aw = an[2] - an[0] + 1.0, ah = an[3] - an[1] + 1.0;
      const double cx = an[0] + (d[0] + 0.5) * aw, cy = an[1] + (d[1] + 0.5) * ah;
      const double hw = aw * 0.5 * std::exp(d[2]), hh = ah * 0.5 * std::exp(d[3]);
      // Boxes are divided by the scale and clipped to the unscaled image: for the second image,
      // 128 high and 96 wide at scale 2, the limits are 47 in x and 63 in y.
      const double xl = std::round(w / scale) - 1, yl = std::round(h / scale) - 1;
      auto clip = [](double v, double lim) { return std::max(std::min(v, lim), 0.0); };
      by_class[c.second % kClasses].push_back(
          {{clip((cx - hw) / scale, xl), clip((cy - hh) / scale, yl),
            clip((cx + hw - 1) / scale, xl), clip((cy + hh - 1) / scale, yl)},
           c.first});
    }
  }
  struct Kept {
    double score;
    int label;
    // This points into by_class, which must not change any more once suppression has begun.
    const Det* det;
  };
  std::vector<Kept> kept;
  for (int c = 0; c < kClasses; ++c) {
    std::vector<double> bx, sc;
    for (const Det& d : by_class[c]) {
      bx.insert(bx.end(), d.box, d.box + 4);
      sc.push_back(d.score);
    }
    // The returned indices refer to bx and sc, which are filled in the order of by_class[c], so k
    // picks the right box there too.
    for (int k : test::RefGreedyNms(bx.data(), 4, sc.data(), static_cast<int>(sc.size()), -1,
                                    kNmsThreshold, 1, -1, false, margin)) {
      kept.push_back({sc[k], c, &by_class[c][k]});
    }
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Kept& a, const Kept& b) { return a.score > b.score; });
  if (kept.size() > static_cast<size_t>(kKeepTopK)) {
    margin->Note(kept[kKeepTopK - 1].score, kept[kKeepTopK].score);
    kept.resize(kKeepTopK);
  }
  std::vector<double> rows;
  for (const Kept& k : kept) {
    rows.insert(rows.end(), {k.label + 1.0, k.score, k.det->box[0], k.det->box[1], k.det->box[2],
                             k.det->box[3]});
  }
  return rows;
}

TEST(RetinanetModel, MatchesTheReferenceOverTwoImagesAtOneAndFourThreads) {
  const std::string bytes = ModelBytes();
  // Each row is height, width and scale, in the order Reference takes them.
  const double info[kImages][3] = {{64, 64, 1}, {128, 96, 2}};
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    test::ScopedDevice dev;
    dev.Threads(threads);
    test::LogRecorder log;
    DizirPredictor predictor(bytes, true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    std::vector<Level> levels(kLevels);
    // The inputs are numbered in feeding order: feature map, deltas and scores for each level,
    // then the image info last.
    int in = 0;
    for (int l = 0; l < kLevels; ++l) {
      const int m = Anchors(l);
      TensorZent* feat = predictor.GetInput(in++);
      feat->Resize({kImages, 4, kSide[l], kSide[l]});
      // The contents of the feature map play no part in the reference; its shape sets the grid of
      // anchors.
      std::fill_n(feat->mutable_data<float>(), feat->numel(), 0.f);
      levels[l].deltas = test::RandomFloats(kImages * m * 4, 51 + l, -0.3f, 0.3f);
      levels[l].scores = test::RandomFloats(kImages * m * kClasses, 61 + l, 0.f, 0.6f);
      TensorZent* box = predictor.GetInput(in++);
      box->Resize({kImages, m, 4});
      std::copy(levels[l].deltas.begin(), levels[l].deltas.end(), box->mutable_data<float>());
      TensorZent* score = predictor.GetInput(in++);
      score->Resize({kImages, m, kClasses});
      std::copy(levels[l].scores.begin(), levels[l].scores.end(), score->mutable_data<float>());
    }
    TensorZent* im = predictor.GetInput(in++);
    im->Resize({kImages, 3});
    for (int i = 0; i < kImages; ++i)
      for (int k = 0; k < 3; ++k) im->mutable_data<float>()[i * 3 + k] = static_cast<float>(info[i][k]);
    predictor.Run();

    for (int l = 0; l < kLevels; ++l) {
      const TensorZent* a = predictor.GetOutput(1 + l);
      levels[l].anchors.assign(a->data<float>(), a->data<float>() + a->numel());
      // Reference reads four floats for every anchor, so a wrong shape must stop the test before
      // that.
      ASSERT_EQ(a->dims(), DDim({Anchors(l), 4}));
    }
    test::Margin margin;
    std::vector<double> want;
    std::vector<uint64_t> offsets = {0};
    for (int i = 0; i < kImages; ++i) {
      const std::vector<double> rows =
          Reference(levels, i, info[i][0], info[i][1], info[i][2], &margin);
      want.insert(want.end(), rows.begin(), rows.end());
      // Offsets count rows, not values, and each row has 6 values.
      offsets.push_back(offsets.back() + rows.size() / 6);
    }
    // If a decision lay closer than this to its threshold, the float kernel and the double
    // reference could rightly disagree, and the comparison below would mean nothing.
    EXPECT_GT(margin.value, 1e-5);
    // Both images must keep at least one detection, or the LoD and the per-image split would go
    // untested.
    EXPECT_GT(offsets[1], 0u);
    EXPECT_GT(offsets[2], offsets[1]);
    const TensorZent* dets = predictor.GetOutput(0);
    // The size has to match before the loop below indexes want by the positions in got.
    ASSERT_EQ(dets->dims(), DDim({static_cast<int64_t>(want.size() / 6), 6}));
    EXPECT_EQ(dets->lod(), LoD({offsets}));
    const std::vector<float> got(dets->data<float>(), dets->data<float>() + dets->numel());
    // Stepping by 6 visits only the labels, which must match exactly; scores and boxes are
    // compared with a tolerance afterwards.
    for (size_t r = 0; r < got.size(); r += 6) EXPECT_EQ(got[r], want[r]) << "row " << r / 6;
    EXPECT_TRUE(test::ExpectNear(std::vector<float>(want.begin(), want.end()), got, 1e-5f, 1e-4f));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
