/*
 * Stops the program unless a LoD can be used to index the given number of rows. It checks each
 * level alone, then each level against the next finer one, and last the finest level against the
 * rows; the later steps rely on the earlier ones.
 */
#include "core/lod_check.h"

#include "utils/logging.h"

namespace morvik {
namespace zent {

void CheckLoD(const LoD& lod, int64_t rows, LoDRows rule, const std::string& tensor) {
  CHECK_GE(rows, 0) << "LoD of " << tensor << ": negative row count";
  for (size_t l = 0; l < lod.size(); ++l) {
    const std::vector<uint64_t>& level = lod[l];
    CHECK(!level.empty()) << "LoD of " << tensor << ", level " << l << ": no offsets";
    CHECK_EQ(level.front(), 0u) << "LoD of " << tensor << ", level " << l
                                << ": the first offset is not 0";
    for (size_t i = 1; i < level.size(); ++i) {
      CHECK(level[i] >= level[i - 1])
          << "LoD of " << tensor << ", level " << l << ": offset " << i << " is " << level[i]
          << ", below offset " << i - 1 << " (" << level[i - 1] << ")";
    }
  }
  for (size_t l = 0; l + 1 < lod.size(); ++l) {
    // The first loop has ruled out empty levels, so back() is defined and size() - 1 cannot wrap.
    // {{0, 2}, {0, 3, 5}} passes: 2 equals 3 - 1, and the final offset 5 then needs 5 rows under
    // kExact.
    CHECK_EQ(lod[l].back(), lod[l + 1].size() - 1)
        << "LoD of " << tensor << ", level " << l
        << ": the last offset is not the sequence count of level " << l + 1;
  }
  if (lod.empty()) return;
  const uint64_t last = lod.back().back();
  const uint64_t n = static_cast<uint64_t>(rows);
  if (rule == LoDRows::kExact) {
    CHECK_EQ(last, n) << "LoD of " << tensor << ": the last offset is not the row count";
  } else {
    CHECK_LE(last, n) << "LoD of " << tensor << ": the last offset is past the rows";
  }
}

}  // namespace zent
}  // namespace morvik
