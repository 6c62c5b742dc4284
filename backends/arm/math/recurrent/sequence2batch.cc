/*
 * Reorders the rows of variable-length sequences so that the rows of one time step lie together,
 * and puts them back afterwards. seq_to_batch derives the row order from the source LoD, stores it
 * in the batch tensor's LoD and gathers the rows by it. batch_to_seq reads the same index and
 * scatters them, so the batch LoD must survive between the two calls. Both end in
 * copy_rows_indexed, which checks shapes and indices.
 */
#include "backends/arm/math/recurrent/sequence2batch.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/lod_check.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// The batch LoD of one source level (checked to end at `rows`).
LoD BatchLoD(const std::vector<uint64_t>& lod, int64_t rows, bool is_reverse) {
  std::vector<SequenceSpan> spans;
  spans.reserve(lod.size() - 1);
  for (size_t s = 0; s + 1 < lod.size(); ++s) {
    spans.push_back({static_cast<int32_t>(lod[s]), static_cast<int32_t>(lod[s + 1] - lod[s]),
                     static_cast<int32_t>(s)});
  }
  // Longest first, so the sequences still running at any step form a prefix of spans. The stable
  // sort keeps equal lengths in source order.
  std::stable_sort(spans.begin(), spans.end(), [](const SequenceSpan& a, const SequenceSpan& b) {
    return a.length > b.length;
  });
  // No sequence at all: no batch.
  const int32_t max_len = spans.empty() ? 0 : spans.front().length;
  LoD batch_lod(3);
  std::vector<uint64_t>& starts = batch_lod[0];
  std::vector<uint64_t>& index = batch_lod[1];
  std::vector<uint64_t>& order = batch_lod[2];
  // Step t covers batch rows starts[t] to starts[t + 1] - 1, hence one entry more than there are
  // steps.
  starts.assign(static_cast<size_t>(max_len) + 1, 0);
  index.reserve(static_cast<size_t>(rows));
  for (int32_t t = 0; t < max_len; ++t) {
    for (const SequenceSpan& span : spans) {
      // Later spans are no longer than this one, so none of them reaches step t either.
      if (span.length <= t) break;
      // For a source level {0, 2, 5} the spans sort to lengths 3 and 2, giving index {2, 0, 3, 1,
      // 4}, starts {0, 2, 4, 5} and order {1, 0}. Reversed, the index is {4, 1, 3, 0, 2}.
      index.push_back(is_reverse ? span.start + span.length - 1 - t : span.start + t);
    }
    starts[t + 1] = index.size();
  }
  order.reserve(spans.size());
  for (const SequenceSpan& span : spans) order.push_back(static_cast<uint64_t>(span.index));
  return batch_lod;
}

// The batch LoD's consistency with its tensor's rows.
void CheckBatchLoD(const LoD& lod, int64_t rows) {
  // Three levels are required: step starts, row index and sequence order. Only the index is
  // compared with the row count.
  CHECK_GT(lod.size(), 2UL)
      << "The LoD of LoDTensor should inlcude at least 2-level sequence information.";
  CHECK_EQ(lod[1].size(), static_cast<size_t>(rows))
      << "The LoD information should be consistent with the dims.";
}

}  // namespace

void seq_to_batch(const TensorZent& src, TensorZent* batch, bool compute_lod, bool is_reverse) {
  const DDim& dims = src.dims();
  CHECK_EQ(dims.size(), 2UL) << "The src must be matrix with rank 2.";
  batch->Resize(dims);
  // Without compute_lod the batch must already carry a batch LoD for the same number of rows,
  // which is then reused and is_reverse has no effect.
  if (compute_lod) {
    const LoD& lods = src.lod();
    CHECK_EQ(lods.size(), 1UL) << "Only support one level sequence now.";
    // The spans hold starts and lengths as int32, so the row count has to fit before they are
    // built.
    CHECK_LE(dims[0], std::numeric_limits<int32_t>::max()) << "too many rows: " << dims;
    CheckLoD(lods, dims[0], LoDRows::kExact, "the sequences");
    batch->set_lod(BatchLoD(lods[0], dims[0], is_reverse));
  }
  CheckBatchLoD(batch->lod(), dims[0]);
  copy_rows_indexed(src, batch->lod()[1], batch, true);
}

void batch_to_seq(const TensorZent& batch, TensorZent* dst) {
  CheckBatchLoD(batch.lod(), batch.dims().size() > 0 ? batch.dims()[0] : 0);
  // The inverse of the gather: batch row i goes back to row index[i]. dst is not resized here, so
  // its shape must be set beforehand.
  copy_rows_indexed(batch, batch.lod()[1], dst, false);
}

void copy_rows_indexed(const TensorZent& src, const std::vector<uint64_t>& index, TensorZent* dst,
                       bool gather) {
  const DDim& src_dims = src.dims();
  const DDim& dst_dims = dst->dims();
  CHECK_EQ(src_dims.size(), 2UL) << "The src must be matrix with rank 2.";
  CHECK_EQ(dst_dims.size(), 2UL) << "The dst must be matrix with rank 2.";
  CHECK_EQ(src_dims[1], dst_dims[1]) << "The width of src and dst must be same.";
  const int64_t height = dst_dims[0];
  const int64_t width = dst_dims[1];
  // The rows the index addresses.
  const int64_t addressed = gather ? src_dims[0] : height;
  // The loop reads one index per destination row; extra entries are ignored.
  CHECK_GE(static_cast<int64_t>(index.size()), height) << "fewer row indices than rows";
  CHECK(gather || src_dims[0] >= height) << "fewer source rows than destination rows";
  float* out = dst->mutable_data<float>();
  if (height == 0 || width == 0) return;
  const float* in = src.data<float>();
  const size_t bytes = static_cast<size_t>(width) * sizeof(float);
  for (int64_t i = 0; i < height; ++i) {
    // Compared as unsigned, before the casts below, so a huge index cannot turn into a negative
    // row. A gather is bounded by the source rows, a scatter by the destination rows.
    CHECK_LT(index[i], static_cast<uint64_t>(addressed)) << "row index " << i << " out of range";
    const int64_t from = gather ? static_cast<int64_t>(index[i]) : i;
    const int64_t to = gather ? i : static_cast<int64_t>(index[i]);
    std::memcpy(out + to * width, in + from * width, bytes);
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
