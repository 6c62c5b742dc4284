// The FPN kernels: distribute's level table with and without the pixel
// offset, the two-image example, the restore index as the permutation back
// to the input order, images without boxes and without LoD; collect's
// examples, its tie order and per-image LoD; and the counts, scales and
// cuts that are fatal.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "operators/params/proposals.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// Owns the inputs and outputs of one run. The parameter p points into these members, so an object
// must not be copied or moved once built. The per-level tensors sit behind unique_ptr, which keeps
// their addresses stable while the vectors grow. A test changes p, the LoD or the counts after
// construction and then calls Run.
struct Distribute {
  TensorZent rois, num, restore;
  std::vector<std::unique_ptr<TensorZent>> levels, counts;
  operators::DistributeFpnProposalsParam p;
  Distribute(const std::vector<float>& boxes, int min_level, int max_level) {
    test::SetTensor(&rois, {static_cast<int64_t>(boxes.size() / 4), 4}, boxes);
    p.fpn_rois = &rois;
    p.restore_index = &restore;
    p.min_level = min_level;
    p.max_level = max_level;
    // With these two values a box whose side is 224 belongs to level 4, and each halving or
    // doubling of the side moves it one level down or up.
    p.refer_level = 4;
    p.refer_scale = 224;
    for (int l = min_level; l <= max_level; ++l) {
      levels.push_back(std::make_unique<TensorZent>());
      counts.push_back(std::make_unique<TensorZent>());
      p.multi_fpn_rois.push_back(levels.back().get());
      p.multi_rois_num.push_back(counts.back().get());
    }
  }
  void Run() { test::HostKernelFor("distribute_fpn_proposals", kHostFloat, p)->Launch(); }
  // Takes an index into levels, not a level number: with min_level 2, index 0 is level 2.
  int64_t Rows(int l) const { return levels[l]->dims()[0]; }
};

std::vector<float> Square(float lo, float hi) { return {lo, lo, hi, hi}; }

TEST(DistributeFpnProposalsKernel, LevelTable) {
  struct Case {
    std::vector<float> box;
    bool pixel_offset;
    int level;
  };
  // Results are clamped to levels 2 to 5: side 1000 would reach level 6 and side 10 would fall
  // below 2. With the pixel offset a side is one longer, so 223 counts as 224 and goes to level 4,
  // while 222 counts as 223 and goes to level 3. An inverted box and one with a NaN corner go to
  // the lowest level.
  const std::vector<Case> cases = {
      {Square(0, 224), false, 4},   {Square(0, 112), false, 3},   {Square(0, 448), false, 5},
      {Square(0, 1000), false, 5},  {Square(0, 10), false, 2},    {{5, 0, 4, 100}, false, 2},
      {Square(0, 223), true, 4},    {Square(0, 222), true, 3},    {Square(0, 447), true, 5},
      {{std::numeric_limits<float>::quiet_NaN(), 0, 100, 100}, false, 2},
  };
  for (const Case& c : cases) {
    Distribute d(c.box, 2, 5);
    d.p.pixel_offset = c.pixel_offset;
    d.Run();
    // Exactly one level may hold the box. The others must still be written, with zero rows.
    for (int l = 0; l < 4; ++l) EXPECT_EQ(d.Rows(l), l + 2 == c.level ? 1 : 0) << c.box[2];
  }
}

TEST(DistributeFpnProposalsKernel, TwoImagesAndTheRestoreIndex) {
  // Image 0: boxes to levels 4 and 3; image 1: one box to level 3.
  std::vector<float> boxes = Square(0, 224);
  for (float v : Square(0, 112)) boxes.push_back(v);
  for (float v : Square(10, 122)) boxes.push_back(v);
  Distribute d(boxes, 2, 5);
  d.p.pixel_offset = false;
  // Boxes 0 and 1 belong to the first image and box 2 to the second.
  d.rois.set_lod({{0, 2, 3}});
  d.Run();
  EXPECT_EQ(test::Values<float>(*d.levels[1]),
            (std::vector<float>{0, 0, 112, 112, 10, 10, 122, 122}));
  EXPECT_EQ(d.levels[1]->lod(), LoD({{0, 1, 2}}));
  EXPECT_EQ(d.levels[2]->lod(), LoD({{0, 1, 1}}));
  EXPECT_EQ(d.levels[0]->lod(), LoD({{0, 0, 0}}));
  // Joined from the lowest level up, the outputs hold box 1, box 2, then box 0. The index gives
  // each input box its row in that order: box 0 is at 2, box 1 at 0 and box 2 at 1.
  EXPECT_EQ(test::Values<int32_t>(d.restore), (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(test::Values<int32_t>(*d.counts[1]), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(test::Values<int32_t>(*d.counts[2]), (std::vector<int32_t>{1, 0}));

  // Random sizes over three images, one of them empty, counts from RoisNum:
  // the concatenated levels read through the restore index give the input.
  std::vector<float> many;
  for (int i = 0; i < 23; ++i) {
    // The sides are a fixed sequence: 7 and 23 share no factor, so (i * 7) % 23 takes each value
    // from 0 to 22 once. Sides from 8 to 822 arrive in mixed order, which makes the restore index
    // do real work.
    const float side = 8.f + 37.f * ((i * 7) % 23);
    for (float v : {1.f * i, 2.f * i, i + side, 2 * i + side * 0.7f}) many.push_back(v);
  }
  Distribute r(many, 2, 5);
  test::SetTensor<int32_t>(&r.num, {3}, {10, 0, 13});
  r.p.rois_num = &r.num;
  r.Run();
  std::vector<float> concat;
  for (const auto& l : r.levels) {
    const std::vector<float> v = test::Values<float>(*l);
    concat.insert(concat.end(), v.begin(), v.end());
    // Three images need four offsets on each level, also where an image has no boxes.
    EXPECT_EQ(l->lod()[0].size(), 4u);
  }
  const std::vector<int32_t> restore = test::Values<int32_t>(r.restore);
  std::vector<float> back;
  // Each restore entry is a row number, and a row is four floats, hence the factor 4.
  for (int32_t k : restore) back.insert(back.end(), &concat[k * 4], &concat[k * 4] + 4);
  EXPECT_EQ(back, many);
  // No RoisNum and no LoD: one image.
  Distribute one(many, 2, 5);
  one.Run();
  EXPECT_EQ(one.levels[0]->lod()[0].size(), 2u);
}

TEST(DistributeFpnProposalsKernelDeathTest, ScaleAndCounts) {
  Distribute scale(Square(0, 10), 2, 5);
  scale.p.refer_scale = 0;
  EXPECT_DEATH(scale.Run(), "refer_scale must be positive");
  Distribute counts(Square(0, 10), 2, 5);
  // Two images of one box each claim two rows where there is only one.
  test::SetTensor<int32_t>(&counts.num, {2}, {1, 1});
  counts.p.rois_num = &counts.num;
  EXPECT_DEATH(counts.Run(), "rows past the boxes");
  Distribute negative(Square(0, 10), 2, 5);
  // The counts -1 and 2 add up to the one box present, so a check of the sum alone would let them
  // through. Each count has to be checked by itself.
  test::SetTensor<int32_t>(&negative.num, {2}, {-1, 2});
  negative.p.rois_num = &negative.num;
  EXPECT_DEATH(negative.Run(), "RoisNum counts -1");
}

// Owns the tensors of one run, with p pointing into them, so it must stay where it was built. The
// lists passed in need one LoD per level, which may be empty when counts are attached before Run.
struct Collect {
  std::vector<std::unique_ptr<TensorZent>> rois, scores, nums;
  TensorZent out, num;
  operators::CollectFpnProposalsParam p;
  // Level l: boxes (score, level, row, 1), images by the LoD (or counts).
  Collect(const std::vector<std::vector<float>>& level_scores, const std::vector<LoD>& lods,
          int top) {
    for (size_t l = 0; l < level_scores.size(); ++l) {
      const int64_t n = static_cast<int64_t>(level_scores[l].size());
      std::vector<float> b;
      for (int64_t j = 0; j < n; ++j) {
        // The level and the row are stored as box coordinates, so each collected box still tells
        // where it came from, and Ids can read that back.
        b.insert(b.end(), {level_scores[l][j], static_cast<float>(l), static_cast<float>(j), 1});
      }
      rois.push_back(std::make_unique<TensorZent>());
      scores.push_back(std::make_unique<TensorZent>());
      test::SetTensor(rois.back().get(), {n, 4}, b);
      test::SetTensor(scores.back().get(), {n, 1}, level_scores[l]);
      rois.back()->set_lod(lods[l]);
      scores.back()->set_lod(lods[l]);
      p.multi_level_rois.push_back(rois.back().get());
      p.multi_level_scores.push_back(scores.back().get());
    }
    p.fpn_rois = &out;
    p.rois_num = &num;
    p.post_nms_topN = top;
  }
  void Run() { test::HostKernelFor("collect_fpn_proposals", kHostFloat, p)->Launch(); }
  // level * 100 + row of every collected box.
  std::vector<int> Ids() const {
    std::vector<float> v = test::Values<float>(out);
    std::vector<int> ids;
    // The ids are unique as long as a level has fewer than 100 rows.
    for (size_t i = 0; i < v.size(); i += 4) ids.push_back(static_cast<int>(v[i + 1] * 100 + v[i + 2]));
    return ids;
  }
};

TEST(CollectFpnProposalsKernel, ExamplesTiesAndImages) {
  // The cut at 2 keeps the scores 0.9 and 0.7, which are row 0 of level 0 and row 0 of level 1.
  // The 0.5 is dropped.
  Collect two({{0.9f, 0.5f}, {0.7f}}, {{{0, 2}}, {{0, 1}}}, 2);
  two.Run();
  EXPECT_EQ(two.Ids(), (std::vector<int>{0, 100}));
  EXPECT_EQ(two.out.lod(), LoD({{0, 2}}));
  // Equal scores: the later level first, within a level the later row.
  Collect ties({{0.5f, 0.5f}, {0.5f}, {0.6f}}, {{{0, 2}}, {{0, 1}}, {{0, 1}}}, 10);
  ties.Run();
  EXPECT_EQ(ties.Ids(), (std::vector<int>{200, 100, 1, 0}));
  // Two images, the second keeps nothing after the cut.
  Collect cut({{0.9f, 0.1f}, {0.8f, 0.2f}}, {{{0, 1, 2}}, {{0, 1, 2}}}, 2);
  cut.Run();
  EXPECT_EQ(cut.out.lod(), LoD({{0, 2, 2}}));
  EXPECT_EQ(test::Values<int32_t>(cut.num), (std::vector<int32_t>{2, 0}));
  // Counts in place of the LoD, regrouped by image after the cut.
  Collect counted({{0.3f, 0.9f}, {0.8f, 0.4f}}, {{}, {}}, 3);
  for (int l = 0; l < 2; ++l) {
    counted.nums.push_back(std::make_unique<TensorZent>());
    test::SetTensor<int32_t>(counted.nums.back().get(), {2}, {1, 1});
    counted.p.multi_rois_num.push_back(counted.nums.back().get());
  }
  counted.Run();
  EXPECT_EQ(counted.Ids(), (std::vector<int>{100, 1, 101}));
  EXPECT_EQ(test::Values<int32_t>(counted.num), (std::vector<int32_t>{1, 2}));
}

TEST(CollectFpnProposalsKernelDeathTest, CountsCutsAndLists) {
  Collect negative({{0.5f}}, {{{0, 1}}}, -1);
  EXPECT_DEATH(negative.Run(), "post_nms_topN must not be negative");
  Collect lists({{0.5f}, {0.4f}}, {{{0, 1}}, {{0, 1}}}, 2);
  // Two box lists are left with one score list, a mismatch that has to stop the kernel.
  lists.p.multi_level_scores.pop_back();
  EXPECT_DEATH(lists.Run(), test::LiteralPattern("multi_layer_rois.size() should be equan to "
                                                "multi_layer_scores.size()"));
  struct Case {
    std::vector<std::vector<int32_t>> counts;
    const char* fatal;
  };
  // Each level has two rows. The cases are, in order: two images on one level but one on the
  // other, counts that sum to 1 instead of 2, a count of 3 that runs past the rows, and one count
  // tensor for two levels.
  const std::vector<Case> cases = {
      {{{1, 1}, {2}}, "every level must describe the same images"},
      {{{1, 0}, {1, 1}}, "must sum to its rows"},
      {{{3, 0}, {1, 1}}, "counts past its"},
      {{{1, 1}}, "one tensor per level"},
  };
  for (const Case& c : cases) {
    // The boxes stay the same and carry no LoD in each round, so the counts alone cause the
    // failure.
    Collect k({{0.3f, 0.9f}, {0.8f, 0.4f}}, {{}, {}}, 3);
    for (const auto& v : c.counts) {
      k.nums.push_back(std::make_unique<TensorZent>());
      test::SetTensor<int32_t>(k.nums.back().get(), {static_cast<int64_t>(v.size())}, v);
      k.p.multi_rois_num.push_back(k.nums.back().get());
    }
    EXPECT_DEATH(k.Run(), test::LiteralPattern(c.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
