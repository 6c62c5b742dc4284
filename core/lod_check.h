// The shape rules of a LoD, checked where a kernel is about to index rows
// by it. A well-formed LoD of a tensor with `rows` rows has levels that are
// non-empty, start at 0 and never decrease; each coarser level's last offset
// is the number of sequences of the next finer level (its size - 1); the
// finest level's last offset is at most the rows, or exactly the rows where
// the caller sizes by it. A LoD without levels passes.
//
//   CheckLoD(x.lod(), x.dims()[0], LoDRows::kExact, "X");
//   // Check failed: ...: LoD of X, level 0: offset 1 is 5, below offset 0 (7)
#pragma once

#include <cstdint>
#include <string>

#include "core/dim.h"

namespace morvik {
namespace zent {

enum class LoDRows { kAtMost, kExact };

// Fatal, naming `tensor`, unless `lod` is well formed for `rows` rows.
void CheckLoD(const LoD& lod, int64_t rows, LoDRows rule, const std::string& tensor);

}  // namespace zent
}  // namespace morvik
