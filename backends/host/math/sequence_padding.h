// Helpers of the LoD sequence kernels: moving between packed LoD batches
// and padded ones.
//
// ToAbsoluteOffsets: a LoD whose coarser levels count sequences of the next
// finer level becomes one whose every level counts rows of the tensor:
//   {{0, 2, 3}, {0, 1, 4, 6}}  ->  {{0, 4, 6}, {0, 1, 4, 6}}
// A LoD with zero or one level is returned unchanged. An entry of a coarser
// level that names no offset of the finer level is fatal.
//
// The padded tensor holds S sequences of P steps of W elements: step t of
// sequence s at element (s * P + t) * W in layout 0, (t * S + s) * W in
// layout 1. The packed tensor holds the steps of all sequences row after
// row, sequence s owning rows offsets[s] .. offsets[s+1]-1 of level
// lod_level (converted to absolute offsets). A pad_seq_len of -1 is the
// longest sequence. With norm_by_times every copied step is scaled by
// 1 / its sequence's length (integers truncated toward zero). The callers
// check the LoD itself (core/lod_check.h); the functors check the sizes and
// every offset of the level they copy by.
#pragma once

#include <cstdint>
#include <vector>

#include "core/context.h"
#include "core/dim.h"
#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

LoD ToAbsoluteOffsets(const LoD& lod);

// Fatal unless the packed extent 0 is the last offset and the padded rank
// is the packed rank or one more.
void CheckDims(const DDim& seq_tensor_dims, const DDim& pad_tensor_dims,
               const std::vector<uint64_t>& seq_offset);

// Copies the valid steps packed -> padded (direction 0) or padded -> packed
// (direction 1); dst takes storage of T for its dims. Fatal when the
// offsets do not start at 0, decrease or pass the packed rows (dims[0]),
// when a sequence is longer than pad_seq_len or a tensor holds fewer
// elements than the steps it gives or takes.
template <typename T>
void CopyValidData(TensorZent* dst, const TensorZent* src, const std::vector<uint64_t>& seq_offset,
                   int pad_seq_len, int step_width, bool norm_by_times, int direction, int layout);

// Packed seq -> padded pad (dims set by the caller), the slots past each
// sequence filled with pad_value (one element or one step).
template <typename T>
struct SequencePaddingFunctor {
  void operator()(const HostContext& ctx, const TensorZent& seq, TensorZent* pad,
                  const TensorZent& pad_value, int pad_seq_len, int lod_level, bool norm_by_times,
                  int layout) const;
};

// Padded pad -> packed seq (dims and LoD set by the caller).
template <typename T>
struct SequenceUnpaddingFunctor {
  void operator()(const HostContext& ctx, const TensorZent& pad, TensorZent* seq, int pad_seq_len,
                  int lod_level, bool norm_by_times, int layout) const;
};

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
