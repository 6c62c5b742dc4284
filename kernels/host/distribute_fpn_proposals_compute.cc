/*
 * Sorts boxes into pyramid levels in two passes. The first computes each box's level and counts
 * the boxes per level, which fixes the output sizes and where each level starts in the
 * concatenation of all levels. The second walks the boxes image by image, copies each to the next
 * free row of its level, and records that row for the restore index. Input order is preserved
 * within a level.
 */
#include "kernels/host/distribute_fpn_proposals_compute.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "operators/tensor_values.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// Row offsets of the images: from the counts of RoisNum, else the last LoD
// level, else one image of every row.
std::vector<uint64_t> ImageOffsets(const operators::DistributeFpnProposalsParam& p, int64_t rows) {
  std::vector<uint64_t> offsets = {0};
  if (p.rois_num != nullptr) {
    for (int64_t count : operators::ReadAllInt64Values(p.rois_num, "RoisNum")) {
      // Comparing with the rows still left avoids overflowing a sum; the subtraction cannot wrap,
      // because every accepted count keeps the last offset within rows. The counts may add up to
      // fewer rows, and then the rest are left out.
      CHECK(count >= 0 && static_cast<uint64_t>(count) <= static_cast<uint64_t>(rows) - offsets.back())
          << "distribute_fpn_proposals: RoisNum counts " << count
          << " rows past the boxes' " << rows;
      offsets.push_back(offsets.back() + static_cast<uint64_t>(count));
    }
    return offsets;
  }
  const LoD& lod = p.fpn_rois->lod();
  if (lod.empty()) return {0, static_cast<uint64_t>(rows)};
  CheckLoD(lod, rows, LoDRows::kAtMost, "FpnRois");
  return lod.back();
}

float BoxArea(const float* b, bool pixel_offset) {
  if (b[2] < b[0] || b[3] < b[1]) return 0.f;
  if (!pixel_offset) return (b[2] - b[0]) * (b[3] - b[1]);
  const float w = b[2] - b[0] + 1.f;
  // This is w * (h + 1) with a single rounding, as h * w + w. The box 0, 0, 9, 4 has w = 10 and
  // gives 4 * 10 + 10 = 50.
  return std::fma(b[3] - b[1], w, w);
}

}  // namespace

void DistributeFpnProposalsCompute::Run() {
  operators::DistributeFpnProposalsParam& p = Param();
  const DDim& dims = p.fpn_rois->dims();
  CHECK(dims.size() == 2 && dims[1] == 4)
      << "distribute_fpn_proposals: FpnRois " << dims << " must be [N, 4]";
  CHECK_GT(p.refer_scale, 0) << "distribute_fpn_proposals: refer_scale must be positive";
  // Widened before subtracting, so extreme level attributes cannot overflow int.
  const int64_t levels = static_cast<int64_t>(p.max_level) - p.min_level + 1;
  CHECK(levels >= 1 && static_cast<int64_t>(p.multi_fpn_rois.size()) == levels)
      << "distribute_fpn_proposals needs one output per level";
  CHECK(p.multi_rois_num.empty() || static_cast<int64_t>(p.multi_rois_num.size()) == levels)
      << "distribute_fpn_proposals needs one count output per level";
  CheckHolds<float>(p.fpn_rois, "FpnRois");
  const std::vector<uint64_t> offsets = ImageOffsets(p, dims[0]);
  const int64_t images = static_cast<int64_t>(offsets.size()) - 1;
  const int64_t n = static_cast<int64_t>(offsets.back());
  CHECK_LE(n, std::numeric_limits<int32_t>::max()) << "too many boxes for int32 RestoreIndex";
  const float* boxes = p.fpn_rois->data<float>();

  const float r = 1.f / static_cast<float>(p.refer_scale);
  std::vector<int64_t> count(levels, 0);
  std::vector<int32_t> level(n);
  for (int64_t g = 0; g < n; ++g) {
    const float area = BoxArea(boxes + g * 4, p.pixel_offset);
    // The small term keeps log2 finite for an area of 0 and lifts exact powers of two just above
    // the floor's edge. With refer_scale 224 and refer_level 4, a box of area 112 * 112 scales to
    // about 0.500001 and lands on level 3.
    const float scaled = std::fma(std::sqrt(area), r, 1e-6f);
    const float l = std::floor(std::log2(scaled) + static_cast<float>(p.refer_level));
    // The float is cast with saturation and then clamped, so tiny and huge boxes go to the lowest
    // and highest level. The clamp also keeps the index into count valid.
    const int32_t lv = std::min(std::max(arm_semantics::SaturatingCast<int32_t>(l), p.min_level),
                                p.max_level);
    level[g] = lv;
    ++count[lv - p.min_level];
  }
  std::vector<int64_t> start(levels + 1, 0);
  std::vector<float*> level_out(levels);
  std::vector<std::vector<uint64_t>> level_lod(levels, std::vector<uint64_t>{0});
  for (int64_t l = 0; l < levels; ++l) {
    // Prefix sums: counts 2, 0, 3 give starts 0, 2, 2, 5.
    start[l + 1] = start[l] + count[l];
    p.multi_fpn_rois[l]->Resize({count[l], 4});
    level_out[l] = p.multi_fpn_rois[l]->mutable_data<float>();
  }
  p.restore_index->Resize({n, 1});
  int32_t* restore = p.restore_index->mutable_data<int32_t>();
  for (int64_t b = 0; b < images; ++b) {
    // Opens image b on every level, including levels that get none of its boxes, so each level's
    // LoD ends with images + 1 offsets.
    for (auto& lod : level_lod) lod.push_back(lod.back());
    for (uint64_t g = offsets[b]; g < offsets[b + 1]; ++g) {
      const int64_t l = level[g] - p.min_level;
      // The open offset doubles as the level's write cursor: its old value is the row for this
      // box.
      const uint64_t row = level_lod[l].back()++;
      std::copy_n(boxes + g * 4, 4, level_out[l] + row * 4);
      // For boxes on levels 1, 0, 1 the starts are 0 and 1, and restore becomes 1, 0, 2: box g is
      // found at row restore[g] of the concatenated levels.
      restore[g] = static_cast<int32_t>(start[l] + static_cast<int64_t>(row));
    }
  }
  for (int64_t l = 0; l < levels; ++l) {
    if (!p.multi_rois_num.empty()) {
      p.multi_rois_num[l]->Resize({images});
      int32_t* num = p.multi_rois_num[l]->mutable_data<int32_t>();
      for (int64_t b = 0; b < images; ++b) {
        num[b] = static_cast<int32_t>(level_lod[l][b + 1] - level_lod[l][b]);
      }
    }
    p.multi_fpn_rois[l]->set_lod({level_lod[l]});
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(distribute_fpn_proposals_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::DistributeFpnProposalsCompute>(
      "distribute_fpn_proposals", "def", {f, i32, f, i32, i32});
}

}  // namespace zent
}  // namespace morvik
