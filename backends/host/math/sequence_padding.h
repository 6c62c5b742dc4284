// Helpers of the LoD sequence kernels: moving between packed LoD batches
// and padded ones.
//
// ToAbsoluteOffsets: a LoD whose coarser levels count sequences of the next
// finer level becomes one whose every level counts rows of the tensor:
//   {{0, 2, 3}, {0, 1, 4, 6}}  ->  {{0, 4, 6}, {0, 1, 4, 6}}
// A LoD with zero or one level is returned unchanged. An entry of a coarser
// level that names no offset of the finer level is fatal.
#pragma once

#include "core/dim.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

LoD ToAbsoluteOffsets(const LoD& lod);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
