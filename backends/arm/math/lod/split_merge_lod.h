// Cutting the sequences of a LoD apart and gluing them together again, for
// the kernels that split a batch by a mask and merge it back.
//
// GetSubLoDAndAbsoluteOffset: the entries [start_idx, end_idx) of level
// `first_level` with everything below them, as lengths, and the rows they
// cover:
//   lod {{0, 2, 5}, {0, 1, 3, 4, 6, 9}}, [1, 2) at level 0
//     -> {{3}, {1, 2, 3}}, rows (3, 9)
// With `first_level` at or past the last level the result is empty and the
// range is returned unchanged. Fatal when start_idx > end_idx or end_idx
// names no offset of a level.
//
// AppendLoD: a piece of lengths appended to a LoD of offsets, which starts
// from one {0} per level when empty:
//   {} + {{3}, {1, 2, 3}} -> {{0, 3}, {0, 1, 3, 6}}
// Fatal when the level counts differ or a level of a non-empty `lod` holds
// no offset.
#pragma once

#include <cstdint>
#include <utility>

#include "core/dim.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

using LoDAndOffset = std::pair<LoD, std::pair<uint64_t, uint64_t>>;

LoDAndOffset GetSubLoDAndAbsoluteOffset(const LoD& lod, uint64_t start_idx, uint64_t end_idx,
                                        uint64_t first_level);

void AppendLoD(LoD* lod, const LoD& lod_length);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
