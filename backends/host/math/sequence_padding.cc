#include "backends/host/math/sequence_padding.h"

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

LoD ToAbsoluteOffsets(const LoD& lod) {
  LoD result = lod;
  if (lod.size() < 2) return result;
  for (size_t level = lod.size() - 1; level-- > 0;) {
    const std::vector<uint64_t>& finer = result[level + 1];
    for (size_t j = 0; j < lod[level].size(); ++j) {
      const uint64_t at = lod[level][j];
      CHECK_LT(at, finer.size()) << "LoD level " << level << " entry " << j
                                 << " names no offset of level " << level + 1;
      result[level][j] = finer[at];
    }
  }
  return result;
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
