/*
 * Merges the box proposals of several feature levels into one list of the best-scored ones,
 * grouped by image. Run turns the boxes of the levels into small records, ranks these across
 * levels and images, cuts the list to post_nms_topN and then regroups it by image. Coordinates are
 * copied only for the records that remain, and the counts per image become the output's LoD and,
 * if requested, a count tensor.
 */
#include "kernels/host/collect_fpn_proposals_compute.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// Describes a box by its position, so the sorts move no coordinates; level and row lead back to
// them at the end.
struct Record {
  float score;
  int64_t image;
  int64_t row;    // within its level
  int64_t level;
  int64_t order;  // creation order: levels in turn, rows within a level
};

// Higher score first, then the later record; a NaN score after every number.
bool RankedBefore(const Record& a, const Record& b) {
  const bool a_nan = std::isnan(a.score), b_nan = std::isnan(b.score);
  // If just one score is NaN, the record with the number goes first. Without this the comparison
  // would not be a consistent order, which the sort requires.
  if (a_nan != b_nan) return b_nan;
  if (!a_nan && a.score != b.score) return a.score > b.score;
  // Creation numbers are unique, so no two records tie: of two boxes scored 0.9 with orders 0 and
  // 3, the one with 3 ranks first and survives a limit of 1.
  return a.order > b.order;
}

// Per-image row offsets of one level: from its counts, else from the last
// LoD level of its boxes, else one image of every row.
std::vector<uint64_t> LevelOffsets(const operators::CollectFpnProposalsParam& p, size_t l,
                                   int64_t rows) {
  std::vector<uint64_t> offsets = {0};
  if (!p.multi_rois_num.empty()) {
    for (int64_t count : operators::ReadAllInt64Values(p.multi_rois_num[l], "MultiLevelRoIsNum")) {
      // The count is compared with the rows still left, not added first, so a huge value cannot
      // overflow. offsets.back() never exceeds rows, which keeps the subtraction from wrapping.
      // For 5 rows, counts 2 and 3 give {0, 2, 5}.
      CHECK(count >= 0 && static_cast<uint64_t>(count) <= static_cast<uint64_t>(rows) - offsets.back())
          << "collect_fpn_proposals: MultiLevelRoIsNum of level " << l << " counts past its "
          << rows << " rows";
      offsets.push_back(offsets.back() + static_cast<uint64_t>(count));
    }
    CHECK_EQ(offsets.back(), static_cast<uint64_t>(rows))
        << "collect_fpn_proposals: the counts of level " << l << " must sum to its rows";
    return offsets;
  }
  const LoD& lod = p.multi_level_rois[l]->lod();
  if (lod.empty()) return {0, static_cast<uint64_t>(rows)};
  // Unlike counts, a LoD may end before the last row; rows after its end belong to no image and do
  // not become records.
  CheckLoD(lod, rows, LoDRows::kAtMost, "MultiLevelRois");
  return lod.back();
}

}  // namespace

void CollectFpnProposalsCompute::Run() {
  operators::CollectFpnProposalsParam& p = Param();
  const size_t levels = p.multi_level_rois.size();
  if (p.multi_level_scores.size() != levels) {
    LOG(FATAL) << "multi_layer_rois.size() should be equan to multi_layer_scores.size()";
  }
  CHECK(levels > 0) << "collect_fpn_proposals needs at least one level";
  CHECK(p.multi_rois_num.empty() || p.multi_rois_num.size() == levels)
      << "collect_fpn_proposals: MultiLevelRoIsNum must hold one tensor per level";
  // The limit is later cast to size_t, where a negative value would turn into a huge one and keep
  // everything.
  CHECK_GE(p.post_nms_topN, 0) << "collect_fpn_proposals: post_nms_topN must not be negative";

  std::vector<Record> records;
  int64_t images = -1;
  for (size_t l = 0; l < levels; ++l) {
    const TensorZent* rois = p.multi_level_rois[l];
    const TensorZent* scores = p.multi_level_scores[l];
    CHECK(rois->dims().size() == 2 && rois->dims()[1] == 4 && scores->dims().size() == 2 &&
          scores->dims()[1] == 1 && scores->dims()[0] == rois->dims()[0])
        << "collect_fpn_proposals: level " << l << " boxes " << rois->dims() << " and scores "
        << scores->dims() << " must be [n, 4] and [n, 1]";
    CheckHolds<float>(rois, "MultiLevelRois");
    CheckHolds<float>(scores, "MultiLevelScores");
    const std::vector<uint64_t> offsets = LevelOffsets(p, l, rois->dims()[0]);
    const int64_t level_images = static_cast<int64_t>(offsets.size()) - 1;
    // The first level sets the number of images, and the later ones must match it, since image b
    // means the same image in each level.
    if (images < 0) images = level_images;
    CHECK_EQ(level_images, images) << "collect_fpn_proposals: every level must describe the "
                                      "same images";
    const float* s = scores->data<float>();
    for (int64_t b = 0; b < images; ++b) {
      for (uint64_t j = offsets[b]; j < offsets[b + 1]; ++j) {
        records.push_back({s[j], b, static_cast<int64_t>(j), static_cast<int64_t>(l),
                           static_cast<int64_t>(records.size())});
      }
    }
  }
  std::stable_sort(records.begin(), records.end(), RankedBefore);
  // The limit applies to the whole batch, not to an image. With a limit of 2, scores 0.9 and 0.8
  // in image 0 and 0.7 in image 1, image 1 keeps nothing. A limit of 0 gives an output of [0, 4].
  const size_t kept = std::min(records.size(), static_cast<size_t>(p.post_nms_topN));
  records.resize(kept);
  // Stability matters here: the comparison looks at the image alone, so the order by score within
  // an image survives only because equal elements keep their places.
  std::stable_sort(records.begin(), records.end(),
                   [](const Record& a, const Record& b) { return a.image < b.image; });

  p.fpn_rois->Resize({static_cast<int64_t>(kept), 4});
  float* out = p.fpn_rois->mutable_data<float>();
  std::vector<int64_t> per_image(images, 0);
  for (size_t q = 0; q < kept; ++q) {
    const Record& r = records[q];
    std::copy_n(p.multi_level_rois[r.level]->data<float>() + r.row * 4, 4, out + q * 4);
    ++per_image[r.image];
  }
  std::vector<uint64_t> lod = {0};
  // Counts {2, 0, 1} give {0, 2, 2, 3}; an image without boxes repeats its offset and so stays in
  // the LoD.
  for (int64_t k : per_image) lod.push_back(lod.back() + static_cast<uint64_t>(k));
  p.fpn_rois->set_lod({lod});
  // The count tensor is optional and carries the same counts as the LoD, as int32.
  if (p.rois_num != nullptr) {
    p.rois_num->Resize({images});
    int32_t* num = p.rois_num->mutable_data<int32_t>();
    for (int64_t b = 0; b < images; ++b) num[b] = static_cast<int32_t>(per_image[b]);
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(collect_fpn_proposals_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::CollectFpnProposalsCompute>(
      "collect_fpn_proposals", "def", {f, f, f, f, f});
}

}  // namespace zent
}  // namespace morvik
