/*
 * Converts between offset and length forms of nested sequences: one routine extracts a range as
 * lengths, the other appends such lengths to existing offsets.
 */
#include "backends/arm/math/lod/split_merge_lod.h"

#include <vector>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

LoDAndOffset GetSubLoDAndAbsoluteOffset(const LoD& lod, uint64_t start_idx, uint64_t end_idx,
                                        uint64_t first_level) {
  LoD lengths;
  for (uint64_t level_idx = first_level; level_idx < lod.size(); ++level_idx) {
    CHECK(start_idx <= end_idx);
    CHECK(end_idx < lod[level_idx].size());
    const std::vector<uint64_t>& level = lod[level_idx];
    std::vector<uint64_t> level_lengths;
    level_lengths.reserve(end_idx - start_idx);
    for (uint64_t i = start_idx; i < end_idx; ++i) level_lengths.push_back(level[i + 1] - level[i]);
    lengths.push_back(std::move(level_lengths));
    // Offsets at this level are entry indices in the next one, so the range narrows downwards: [1,
    // 2) over {0, 2, 5} becomes [2, 5). After the last level it counts rows.
    start_idx = level[start_idx];
    end_idx = level[end_idx];
  }
  return {lengths, {start_idx, end_idx}};
}

void AppendLoD(LoD* lod, const LoD& lod_length) {
  CHECK(lod->empty() || lod->size() == lod_length.size());
  if (lod->empty()) lod->assign(lod_length.size(), std::vector<uint64_t>{0});
  for (size_t i = 0; i < lod->size(); ++i) {
    std::vector<uint64_t>& level = (*lod)[i];
    CHECK(!level.empty()) << "level " << i << " of the LoD appended to holds no offset";
    // Each new offset continues from the last, so appending lengths {1, 2} to {0, 3} gives {0, 3,
    // 4, 6}.
    for (uint64_t len : lod_length[i]) level.push_back(level.back() + len);
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
