// The host multiclass NMS kernel against a brute-force greedy suppression
// in double precision, on random boxes in the batched and the
// level-of-detail layouts (counts from RoisNum or from the LoD, an image
// without boxes), with the edge rows (top-k -1 and 0, every class, ties,
// the adaptive threshold, the empty-output forms) and the fatal rows.
#include "kernels/host/multiclass_nms_compute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "operators/params/detection.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/box_reference.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// Boxes around a few centres, so that many overlap.
std::vector<float> ClusteredBoxes(int n, uint32_t seed) {
  // Four random numbers per box: two shift the centre by up to 0.05, two give half sides of 0.1 to
  // 0.2. The centres lie at x = 0.3, 0.5 and 0.7, so neighbouring groups can overlap too, and the
  // coordinates stay within 0 to 1.
  const std::vector<float> c = test::RandomFloats(n * 4, seed, 0.0f, 1.0f);
  std::vector<float> b(n * 4);
  for (int i = 0; i < n; ++i) {
    const float cx = 0.3f + 0.4f * static_cast<float>(i % 3) / 2, cy = 0.5f;
    const float x = cx + 0.1f * (c[i * 4] - 0.5f), y = cy + 0.1f * (c[i * 4 + 1] - 0.5f);
    const float w = 0.1f + 0.1f * c[i * 4 + 2], h = 0.1f + 0.1f * c[i * 4 + 3];
    b[i * 4] = x - w, b[i * 4 + 1] = y - h, b[i * 4 + 2] = x + w, b[i * 4 + 3] = y + h;
  }
  return b;
}

// One kernel run; Index, RoisNum and NmsRoisNum bound on request.
struct Nms {
  TensorZent boxes, scores, out, index, rois_num, nms_rois_num;
  operators::MulticlassNmsParam param;

  void Run(const std::string& op_type = "multiclass_nms3") {
    std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel(op_type, kHostFloat);
    param.bboxes = &boxes;
    param.scores = &scores;
    param.out = &out;
    k->SetParam(param);
    k->Launch();
  }
  void Bind(bool with_index, bool with_counts) {
    if (with_index) param.index = &index;
    if (with_counts) param.nms_rois_num = &nms_rois_num;
  }
  operators::MulticlassNmsParam& With(const test::RefNmsParams& p) {
    param.background_label = p.background_label;
    param.nms_top_k = p.nms_top_k;
    param.keep_top_k = p.keep_top_k;
    param.score_threshold = static_cast<float>(p.score_threshold);
    param.nms_threshold = static_cast<float>(p.nms_threshold);
    param.nms_eta = static_cast<float>(p.nms_eta);
    param.normalized = p.normalized;
    return param;
  }
  void ExpectMatches(const test::RefNmsResult& want) {
    const int64_t k = static_cast<int64_t>(want.rows.size() / 6);
    // An empty reference fails here, so two empty results cannot pass as a match; a case that
    // expects nothing needs its own checks.
    ASSERT_GT(k, 0);
    EXPECT_EQ(out.dims(), DDim({k, 6}));
    EXPECT_EQ(out.lod(), LoD({want.offsets}));
    // Equality is exact: the reference is given floats widened to double, and narrowing such a
    // value back yields the same float.
    EXPECT_EQ(test::Values<float>(out), std::vector<float>(want.rows.begin(), want.rows.end()));
    EXPECT_EQ(test::Values<int32_t>(index),
              std::vector<int32_t>(want.index.begin(), want.index.end()));
    EXPECT_EQ(index.lod(), LoD({want.offsets}));
    std::vector<int32_t> counts;
    for (size_t i = 0; i + 1 < want.offsets.size(); ++i) {
      counts.push_back(static_cast<int32_t>(want.offsets[i + 1] - want.offsets[i]));
    }
    EXPECT_EQ(test::Values<int32_t>(nms_rois_num), counts);
  }
};

std::vector<double> D(const std::vector<float>& v) { return {v.begin(), v.end()}; }

// The batched test uses every row, while the level-of-detail test leaves out the last one by
// position. The row that yields nothing has to stay last, and a new row belongs before it.
const std::vector<test::RefNmsParams> kParams = {
    {0, -1, -1, 0.05, 0.5, 1.0, true},  // every candidate, no cap
    {-1, 6, 8, 0.2, 0.45, 0.9, true},   // every class, top-k, cap, adaptive
    {1, 10, 3, 0.1, 0.3, 1.0, false},   // pixel boxes, a tight cap
    {0, 0, -1, 0.0, 0.5, 1.0, true},    // top-k 0: nothing
};

TEST(MulticlassNmsKernel, BatchedLayoutMatchesGreedySuppression) {
  const int n = 2, c = 4, m = 30;
  for (size_t pi = 0; pi < kParams.size(); ++pi) {
    SCOPED_TRACE("parameters " + std::to_string(pi));
    const test::RefNmsParams& p = kParams[pi];
    Nms nms;
    std::vector<float> boxes = ClusteredBoxes(n * m, 3);
    // Scaling by 20 gives sides of about 4 to 8, so the extra pixel counted in each side changes
    // the overlaps without swamping them.
    if (!p.normalized) {
      for (float& v : boxes) v *= 20;
    }
    const std::vector<float> scores = test::RandomFloats(n * c * m, 4, 0.0f, 1.0f);
    test::SetTensor(&nms.boxes, {n, m, 4}, boxes);
    test::SetTensor(&nms.scores, {n, c, m}, scores);
    nms.With(p);
    nms.Bind(true, true);
    nms.Run();
    test::Margin margin;
    const test::RefNmsResult want =
        test::RefMulticlassNms(D(boxes), D(scores), n, c, m, p, &margin);
    // ExpectMatches rejects an empty result, so its form is checked here: two images give three
    // offsets, all 0.
    if (p.nms_top_k == 0) {
      EXPECT_EQ(nms.out.dims(), DDim({0, 6}));
      EXPECT_EQ(nms.out.lod(), LoD({{0, 0, 0}}));
      continue;
    }
    // The kernel is given float thresholds and the reference works in double, so a value very near
    // a threshold could go either way; the margin has to leave room for that rounding.
    EXPECT_GT(margin.value, 1e-5);
    nms.ExpectMatches(want);
    if (pi == 0) {  // suppression, not the threshold, removed candidates
      const size_t above =
          std::count_if(scores.begin(), scores.end(), [](float s) { return s > 0.05f; });
      // Background class 0 takes away about a quarter of the four classes' scores and this row has
      // no caps, so falling below half needs suppression too.
      EXPECT_LT(want.rows.size() / 6, above / 2);
    }
  }
}

TEST(MulticlassNmsKernel, LevelOfDetailLayoutFromCountsOrLoD) {
  const int c = 3;
  const std::vector<uint64_t> starts = {0, 12, 12, 30};  // the second image has no boxes
  const int rows = 30;
  const std::vector<float> boxes = ClusteredBoxes(rows * c, 8);
  const std::vector<float> scores = test::RandomFloats(rows * c, 9, 0.0f, 1.0f);
  for (size_t pi = 0; pi + 1 < kParams.size(); ++pi) {
    for (bool counts : {true, false}) {
      SCOPED_TRACE("parameters " + std::to_string(pi) + (counts ? ", RoisNum" : ", LoD"));
      const test::RefNmsParams& p = kParams[pi];
      Nms nms;
      test::SetTensor(&nms.boxes, {rows, c, 4}, boxes);
      test::SetTensor(&nms.scores, {rows, c}, scores);
      if (counts) {
        // These are the differences of starts, 12 - 0, 12 - 12 and 30 - 12, so both branches
        // describe the same split.
        test::SetTensor<int32_t>(&nms.rois_num, {3}, {12, 0, 18});
        nms.param.rois_num = &nms.rois_num;
      } else {
        nms.boxes.set_lod({starts});
      }
      nms.With(p);
      nms.Bind(true, true);
      nms.Run();
      test::Margin margin;
      nms.ExpectMatches(test::RefMulticlassNmsLoD(D(boxes), D(scores), c, starts, p, &margin));
      EXPECT_GT(margin.value, 1e-5);
    }
  }
}

TEST(MulticlassNmsKernel, TiesAndTheAdaptiveThreshold) {
  // Equal scores: the lower index first.
  const std::vector<float> same = {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3};
  const std::vector<float> tied = {0.5f, 0.5f, 0.5f};
  // Boxes 0 and 1 are identical, with overlap 1 above the limit of 0.5, so the one taken first
  // removes the other; the reverse tie order would give {1, 2}. Box 2 touches neither.
  EXPECT_EQ(kernels::host::NmsOneClass(same.data(), 4, tied.data(), 3, 0.f, 0.5f, 1.f, -1, true),
            (std::vector<int>{0, 2}));
  // Five disjoint boxes are kept, taking 0.7 to 0.63, 0.567, 0.5103 and
  // 0.45927, where it stays; a last box inside the first with overlap 0.46
  // then falls, and with overlap 0.455, or without eta, survives.
  for (float h : {0.46f, 0.455f}) {
    for (float eta : {0.9f, 1.0f}) {
      std::vector<float> boxes = {0, 0, 1, 1};
      for (int i = 1; i < 5; ++i) {
        const float x = 2.0f * i;
        boxes.insert(boxes.end(), {x, 0, x + 1, 1});
      }
      // The intersection with the first box is h and the union is 1, so the overlap is h itself;
      // the lowest score makes this box the last one judged.
      boxes.insert(boxes.end(), {0, 0, 1, h});
      const std::vector<float> scores = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.1f};
      const std::vector<int> kept =
          kernels::host::NmsOneClass(boxes.data(), 4, scores.data(), 6, 0.f, 0.7f, eta, -1, true);
      EXPECT_EQ(kept.size(), h == 0.46f && eta < 1 ? 5u : 6u) << h << " " << eta;
    }
  }
  // Pixel boxes count both end pixels.
  const float unit[] = {0, 0, 1, 1};
  EXPECT_EQ(kernels::host::BoxOverlap(unit, unit, false), 1.0f);
  const float inner[] = {0, 0, 1, 0};
  // As pixels, inner is 2 x 1 inside 2 x 2, so 2 / 4; normalised, its height is 0 and so is its
  // area.
  EXPECT_FLOAT_EQ(kernels::host::BoxOverlap(unit, inner, false), 0.5f);
  EXPECT_FLOAT_EQ(kernels::host::BoxOverlap(unit, inner, true), 0.0f);
}

TEST(MulticlassNmsKernel, EmptyOutputForms) {
  for (bool with_index : {false, true}) {
    SCOPED_TRACE(with_index ? "Index" : "no Index");
    Nms nms;
    test::SetTensor(&nms.boxes, {3, 5, 4}, ClusteredBoxes(15, 1));
    test::SetTensor(&nms.scores, {3, 2, 5}, std::vector<float>(30, 0.01f));
    nms.param.score_threshold = 0.5f;
    nms.param.keep_top_k = -1;
    nms.Bind(with_index, true);
    nms.Run();
    if (with_index) {
      EXPECT_EQ(nms.out.dims(), DDim({0, 6}));
      EXPECT_EQ(nms.index.dims(), DDim({0, 1}));
      EXPECT_EQ(nms.out.lod(), LoD({{0, 0, 0, 0}}));
      EXPECT_EQ(nms.index.lod(), LoD({{0, 0, 0, 0}}));
      EXPECT_EQ(test::Values<int32_t>(nms.nms_rois_num), (std::vector<int32_t>{0, 0, 0}));
    } else {
      // Without Index an empty result is a single -1 of shape {1, 1} where a detection would be a
      // row of six, so a reader has to check the shape before taking rows from it.
      EXPECT_EQ(test::Values<float>(nms.out), std::vector<float>{-1.0f});
      EXPECT_EQ(nms.out.dims(), DDim({1, 1}));
      EXPECT_EQ(nms.out.lod(), LoD({{0, 1}}));
      // One image's worth of rows, the others none.
      EXPECT_EQ(test::Values<int32_t>(nms.nms_rois_num), (std::vector<int32_t>{1, 0, 0}));
    }
  }
}

TEST(MulticlassNmsKernelDeathTest, FaultRows) {
  // set fills a fresh Nms with one faulty input, and Run is called inside EXPECT_DEATH, so the
  // abort ends only the child process. The lambdas capture nothing, which lets them convert to a
  // plain function pointer.
  struct Row {
    std::string label;
    void (*set)(Nms*);
    std::string fatal;
  };
  const std::vector<Row> rows = {
      {"box width",
       [](Nms* n) {
         test::SetTensor(&n->boxes, {1, 2, 40}, std::vector<float>(80, 0.f));
         test::SetTensor(&n->scores, {1, 1, 2}, std::vector<float>(2, 0.9f));
       },
       "multiclass_nms: boxes of 40 coordinates"},
      {"no counts",
       [](Nms* n) {
         // Scores of two dimensions mean the level-of-detail layout, which needs a count of boxes
         // per image; here neither source of counts is set.
         test::SetTensor(&n->boxes, {2, 1, 4}, std::vector<float>(8, 0.f));
         test::SetTensor(&n->scores, {2, 1}, std::vector<float>(2, 0.9f));
       },
       "BBoxes has no LoD and RoisNum is not given"},
      {"negative count",
       [](Nms* n) {
         test::SetTensor(&n->boxes, {2, 1, 4}, std::vector<float>(8, 0.f));
         test::SetTensor(&n->scores, {2, 1}, std::vector<float>(2, 0.9f));
         // 3 and -1 add up to the 2 rows, so a check of the total alone would let this through.
         test::SetTensor<int32_t>(&n->rois_num, {2}, {3, -1});
         n->param.rois_num = &n->rois_num;
       },
       "RoisNum 1 is negative"},
      {"counts without data",
       [](Nms* n) {
         test::SetTensor(&n->boxes, {2, 1, 4}, std::vector<float>(8, 0.f));
         test::SetTensor(&n->scores, {2, 1}, std::vector<float>(2, 0.9f));
         // Only a shape is set, with no values: two int32 counts would need 8 bytes.
         n->rois_num.Resize({2});
         n->param.rois_num = &n->rois_num;
       },
       "holds fewer bytes than its elements of 4 bytes"},
      {"counts past the rows",
       [](Nms* n) {
         test::SetTensor(&n->boxes, {2, 1, 4}, std::vector<float>(8, 0.f));
         test::SetTensor(&n->scores, {2, 1}, std::vector<float>(2, 0.9f));
         test::SetTensor<int32_t>(&n->rois_num, {2}, {1, 2});
         n->param.rois_num = &n->rois_num;
       },
       "RoisNum counts more boxes than BBoxes has"},
      {"decreasing LoD",
       [](Nms* n) {
         test::SetTensor(&n->boxes, {2, 1, 4}, std::vector<float>(8, 0.f));
         test::SetTensor(&n->scores, {2, 1}, std::vector<float>(2, 0.9f));
         n->boxes.set_lod({{0, 2, 1}});
       },
       "LoD of BBoxes, level 0: offset 2 is 1, below offset 1 (2)"},
      {"fewer images of boxes",
       [](Nms* n) {
         // Each tensor fits its own shape; only the image counts, 1 and 2, disagree.
         test::SetTensor(&n->boxes, {1, 2, 4}, std::vector<float>(8, 0.f));
         test::SetTensor(&n->scores, {2, 1, 2}, std::vector<float>(4, 0.9f));
       },
       "do not match Scores"},
  };
  for (const Row& r : rows) {
    Nms nms;
    r.set(&nms);
    // EXPECT_DEATH takes a regular expression, and some messages hold characters with a special
    // meaning there, such as the parentheses around the 2 in the decreasing LoD row.
    EXPECT_DEATH(nms.Run(), test::LiteralPattern(r.fatal)) << r.label;
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
