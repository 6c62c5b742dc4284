/*
 * Converts between packed sequences, stored end to end with offsets marking their bounds, and a
 * padded tensor in which every sequence has the same number of steps. Both functors resolve the
 * chosen LoD level to row offsets, settle the padded length, check the shapes and hand over to one
 * copy routine that works in either direction. Padding fills the whole output first, so steps
 * beyond a sequence's end keep the pad value.
 */
#include "backends/host/math/sequence_padding.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/lod_check.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

// Rewrites each level so that its entries are row offsets rather than indices into the next finer
// level. {{0,2,3},{0,2,5,9}} becomes {{0,5,9},{0,2,5,9}}.
LoD ToAbsoluteOffsets(const LoD& lod) {
  LoD result = lod;
  if (lod.size() < 2) return result;
  // Runs from the second finest level to the coarsest, since each level looks up entries in the
  // finer one, which must already be absolute. The finest level needs no change.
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

namespace {

// The offsets of one level, with the level checked to exist.
std::vector<uint64_t> LevelOffsets(const LoD& lod, int lod_level) {
  CHECK(lod_level >= 0 && static_cast<size_t>(lod_level) < lod.size())
      << "sequence padding: LoD level " << lod_level << " of a LoD of " << lod.size()
      << " levels";
  // The conversion covers the whole LoD before one level is picked, as a coarse level depends on
  // all finer ones.
  std::vector<uint64_t> offsets = ToAbsoluteOffsets(lod)[static_cast<size_t>(lod_level)];
  CHECK(!offsets.empty()) << "sequence padding: LoD level " << lod_level << " holds no offset";
  return offsets;
}

int64_t Longest(const std::vector<uint64_t>& offsets) {
  int64_t longest = 0;
  // Comparing s + 1 avoids subtracting from an unsigned size; a single offset means no sequences
  // and gives 0.
  for (size_t s = 0; s + 1 < offsets.size(); ++s) {
    longest = std::max(longest, static_cast<int64_t>(offsets[s + 1] - offsets[s]));
  }
  return longest;
}

// The elements of one step: the product of the extents after the first
// (the element count over the rows, also when there are no rows).
int StepWidth(const TensorZent& seq) {
  const DDim& dims = seq.dims();
  int64_t width = 1;
  for (size_t i = 1; i < dims.size(); ++i) {
    // The limit is tested before multiplying, so width cannot overflow int. A zero extent is let
    // through first, which also avoids dividing by it.
    CHECK(dims[i] >= 0 && (dims[i] == 0 || width <= std::numeric_limits<int>::max() / dims[i]))
        << "sequence padding: steps of " << dims << " out of range";
    width *= dims[i];
  }
  return static_cast<int>(width);
}

// Fatal unless `t` has room for `need` elements.
void CheckRoom(const TensorZent* t, int64_t need, const char* what) {
  CHECK_GE(t->numel(), need) << "sequence padding: the " << what << " tensor " << t->dims()
                             << " holds fewer than the " << need << " elements of its steps";
}

// Floats are multiplied directly; integers go through float and lose the fraction, so 5 scaled by
// 0.5 gives 2.
template <typename T>
T Scaled(T v, float scale) {
  if constexpr (std::is_same<T, float>::value) {
    return v * scale;
  } else {
    return arm_semantics::SaturatingCast<T>(static_cast<float>(v) * scale);
  }
}

}  // namespace

void CheckDims(const DDim& seq_tensor_dims, const DDim& pad_tensor_dims,
               const std::vector<uint64_t>& seq_offset) {
  // Must come first, because the next check reads the first extent and the last offset.
  CHECK(!seq_tensor_dims.empty() && !seq_offset.empty())
      << "sequence padding: a sequence tensor of rank 0 or a level without offsets";
  CHECK_EQ(static_cast<size_t>(seq_tensor_dims[0]), seq_offset.back())
      << "Value of 1st dimension of the sequence tensor should be equal to sum of lengths of all "
         "sequences.";
  // The padded tensor may have separate axes for sequence and step, one rank more than the packed
  // one, or the same rank.
  CHECK(seq_tensor_dims.size() + 1 == pad_tensor_dims.size() ||
        seq_tensor_dims.size() == pad_tensor_dims.size())
      << "pad_tensor's rank should be 1 greater than seq_tensor's rank, or be equal with it.";
}

// Copies the valid steps only. Direction 0 goes from packed to padded and 1 goes back; layout 0
// keeps the steps of a sequence together, while layout 1 keeps the same step of all sequences
// together.
template <typename T>
void CopyValidData(TensorZent* dst, const TensorZent* src, const std::vector<uint64_t>& seq_offset,
                   int pad_seq_len, int step_width, bool norm_by_times, int direction, int layout) {
  CHECK(direction == 0 || direction == 1) << "sequence padding: direction " << direction;
  CHECK(layout == 0 || layout == 1) << "sequence padding: layout " << layout;
  CHECK_GE(pad_seq_len, 0) << "sequence padding: padded length " << pad_seq_len;
  CHECK_GE(step_width, 0) << "sequence padding: step width " << step_width;
  const int64_t seqs = seq_offset.empty() ? 0 : static_cast<int64_t>(seq_offset.size()) - 1;
  const int64_t w = step_width;
  // The last offset is the number of packed rows in use; it is multiplied in 64 bits, as is the
  // padded size.
  const int64_t packed_need = seq_offset.empty() ? 0 : static_cast<int64_t>(seq_offset.back()) * w;
  const int64_t padded_need = seqs * pad_seq_len * w;
  const TensorZent* packed = direction == 0 ? src : dst;
  const TensorZent* padded = direction == 0 ? dst : src;
  // Every offset, not only the last: from 0, never decreasing, within the
  // packed rows.
  if (!seq_offset.empty()) {
    // The copy below uses raw pointers, so a bad offset in the middle has to be caught here; the
    // room checks look only at totals.
    const int64_t packed_rows = packed->dims().empty() ? 0 : packed->dims()[0];
    CheckLoD({seq_offset}, packed_rows, LoDRows::kAtMost, "the packed tensor");
  }
  CheckRoom(packed, packed_need, "packed");
  CheckRoom(padded, padded_need, "padded");
  T* out = dst->mutable_data<T>();
  const T* in = src->data<T>();
  // The distance between two steps of one sequence: the next slot in layout 0, or past one step of
  // each sequence in layout 1.
  const int64_t padded_gap = layout == 0 ? w : seqs * w;
  for (int64_t s = 0; s < seqs; ++s) {
    const int64_t valid_seq_len = static_cast<int64_t>(seq_offset[s + 1] - seq_offset[s]);
    // A longer sequence would run into slots belonging to another one, or past the end of the
    // padded data.
    CHECK_GE(pad_seq_len, valid_seq_len)
        << "The padded sequence length can not be less than its original length.";
    const int64_t len = valid_seq_len;
    int64_t packed_at = static_cast<int64_t>(seq_offset[s]) * w;
    // With offsets {0,2,5}, padded length 3 and w=1, sequence 1 uses padded elements 3, 4, 5 in
    // layout 0 and 1, 3, 5 in layout 1.
    int64_t padded_at = layout == 0 ? s * pad_seq_len * w : s * w;
    // An empty sequence makes this infinite, but its step loop does not run.
    const float scale = 1.0f / static_cast<float>(len);
    for (int64_t t = 0; t < len; ++t) {
      T* to = out + (direction == 0 ? padded_at : packed_at);
      const T* from = in + (direction == 0 ? packed_at : padded_at);
      if (w > 0) std::memcpy(to, from, static_cast<size_t>(w) * sizeof(T));
      // The scaling is applied to the copy in dst, with the same factor 1/len in both directions,
      // so src stays unchanged.
      if (norm_by_times) {
        for (int64_t j = 0; j < w; ++j) to[j] = Scaled(to[j], scale);
      }
      packed_at += w;
      padded_at += padded_gap;
    }
  }
}

template <typename T>
void SequencePaddingFunctor<T>::operator()(const HostContext&, const TensorZent& seq,
                                           TensorZent* pad, const TensorZent& pad_value,
                                           int pad_seq_len, int lod_level, bool norm_by_times,
                                           int layout) const {
  const std::vector<uint64_t> offsets = LevelOffsets(seq.lod(), lod_level);
  // A length of -1 asks for the longest sequence of the level. Any other negative value is fatal
  // further down.
  if (pad_seq_len == -1) {
    const int64_t longest = Longest(offsets);
    CHECK_LE(longest, int64_t{std::numeric_limits<int>::max()})
        << "sequence padding: a sequence of " << longest << " steps";
    pad_seq_len = static_cast<int>(longest);
  }
  const int step_width = StepWidth(seq);
  CheckDims(seq.dims(), pad->dims(), offsets);
  CHECK(pad_value.numel() == 1 || pad_value.numel() == step_width)
      << "The numel of 'pad_value' can only be 1 or be equal to the 'step_width'.";
  CHECK_GE(pad_seq_len, 0) << "sequence padding: padded length " << pad_seq_len;
  const int64_t seqs = static_cast<int64_t>(offsets.size()) - 1;
  // The size must match exactly, since the fill below covers the tensor's full element count.
  CHECK_EQ(pad->numel(), seqs * pad_seq_len * int64_t{step_width})
      << "sequence padding: the padded tensor " << pad->dims() << " is not " << seqs << " x "
      << pad_seq_len << " steps of " << step_width;
  T* out = pad->mutable_data<T>();
  const T* value = pad_value.data<T>();
  const int64_t n = pad->numel();
  if (pad_value.numel() == 1) {
    std::fill(out, out + n, value[0]);
  } else if (step_width > 0) {
    for (int64_t at = 0; at < n; at += step_width) std::copy(value, value + step_width, out + at);
  }
  // Has to follow the fill, because it overwrites just the valid steps.
  CopyValidData<T>(pad, &seq, offsets, pad_seq_len, step_width, norm_by_times, 0, layout);
}

template <typename T>
void SequenceUnpaddingFunctor<T>::operator()(const HostContext&, const TensorZent& pad,
                                             TensorZent* seq, int pad_seq_len, int lod_level,
                                             bool norm_by_times, int layout) const {
  // The output tensor must already carry its LoD and dims: they determine where each step goes,
  // and nothing here sets them.
  const std::vector<uint64_t> offsets = LevelOffsets(seq->lod(), lod_level);
  if (pad_seq_len == -1) {
    const int64_t longest = Longest(offsets);
    CHECK_LE(longest, int64_t{std::numeric_limits<int>::max()})
        << "sequence padding: a sequence of " << longest << " steps";
    pad_seq_len = static_cast<int>(longest);
  }
  const int step_width = StepWidth(*seq);
  CheckDims(seq->dims(), pad.dims(), offsets);
  const int64_t seqs = static_cast<int64_t>(offsets.size()) - 1;
  CHECK_EQ(pad.numel(), seqs * pad_seq_len * int64_t{step_width})
      << "sequence padding: the padded tensor " << pad.dims() << " is not " << seqs << " x "
      << pad_seq_len << " steps of " << step_width;
  CopyValidData<T>(seq, &pad, offsets, pad_seq_len, step_width, norm_by_times, 1, layout);
}

template void CopyValidData<int>(TensorZent*, const TensorZent*, const std::vector<uint64_t>&, int,
                                 int, bool, int, int);
template void CopyValidData<int64_t>(TensorZent*, const TensorZent*, const std::vector<uint64_t>&,
                                     int, int, bool, int, int);
template void CopyValidData<float>(TensorZent*, const TensorZent*, const std::vector<uint64_t>&,
                                   int, int, bool, int, int);
template struct SequencePaddingFunctor<int>;
template struct SequencePaddingFunctor<int64_t>;
template struct SequencePaddingFunctor<float>;
// Unpadding is instantiated for int64_t and float only; int needs its own line here before it can
// link.
template struct SequenceUnpaddingFunctor<int64_t>;
template struct SequenceUnpaddingFunctor<float>;

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
