#include "kernels/host/sequence_expand_compute.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "utils/data_storage.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// Rows [x_offsets[i-1], x_offsets[i]) of x written repeat_i times from the
// start row of repetition k (out_starts[k], or k itself without them).
template <typename T>
void SequenceExpandRows(const T* x, int64_t width, const std::vector<uint64_t>& x_offsets,
                        const std::vector<uint64_t>& ref, const std::vector<uint64_t>* out_starts,
                        T* out) {
  uint64_t k = 0;
  for (size_t i = 1; i < ref.size(); ++i) {
    const uint64_t repeat = ref[i] - ref[i - 1];
    if (repeat == 0) continue;
    const uint64_t first = x_offsets[i - 1];
    const uint64_t count = x_offsets[i] - first;
    uint64_t row = out_starts != nullptr ? (*out_starts)[k] : k;
    for (uint64_t r = 0; r < repeat; ++r) {
      const T* from = x + static_cast<int64_t>(first) * width;
      std::copy(from, from + static_cast<int64_t>(count) * width,
                out + static_cast<int64_t>(row) * width);
      row += count;
    }
    k += repeat;
  }
}

}  // namespace

template <typename T>
void SequenceExpandCompute<T>::Run() {
  operators::SequenceExpandParam& param = this->Param();
  const TensorZent* x = param.X;
  const LoD& y_lod = param.Y->lod();
  CHECK(!y_lod.empty()) << "sequence_expand: Y has no LoD";
  int ref_level = param.ref_level;
  if (ref_level == -1) ref_level = static_cast<int>(y_lod.size()) - 1;
  CHECK(ref_level >= 0 && static_cast<size_t>(ref_level) < y_lod.size())
      << "sequence_expand: ref_level " << param.ref_level << " of a Y of " << y_lod.size()
      << " LoD levels";
  const int64_t y_rows = param.Y->dims().empty() ? 0 : param.Y->dims()[0];
  CheckLoD(y_lod, y_rows, LoDRows::kAtMost, "Y");
  const std::vector<uint64_t> ref = y_lod[static_cast<size_t>(ref_level)];
  CHECK(!x->dims().empty()) << "sequence_expand: X has rank 0";
  const LoD& x_lod = x->lod();
  CHECK_LE(x_lod.size(), 1u) << "sequence_expand: X has more than one LoD level";
  const int64_t rows = x->dims()[0];
  CheckLoD(x_lod, rows, LoDRows::kExact, "X");
  CheckHolds<T>(x, "sequence_expand X");
  if (ref.size() < 2) {
    param.Out->CopyDataFrom(*x);
    return;
  }
  // The reference sequences pair with X's sequences (rows) one to one;
  // checked before the offsets are built, so a row count of an X without
  // elements cannot drive them.
  const uint64_t x_offset_count =
      x_lod.size() == 1 ? x_lod[0].size() : static_cast<uint64_t>(rows) + 1;
  CHECK_EQ(x_offset_count, ref.size())
      << "sequence_expand: X's sequences do not match the reference level of Y";
  std::vector<uint64_t> x_offsets;
  if (x_lod.size() == 1) {
    x_offsets = x_lod[0];
  } else {
    for (int64_t i = 0; i <= rows; ++i) x_offsets.push_back(static_cast<uint64_t>(i));
  }
  const int64_t width = rows == 0 ? 0 : x->numel() / rows;
  uint64_t out_rows = 0;
  for (size_t i = 1; i < ref.size(); ++i) {
    out_rows += (ref[i] - ref[i - 1]) * (x_offsets[i] - x_offsets[i - 1]);
  }
  CHECK_EQ(param.Out->numel(), static_cast<int64_t>(out_rows) * width)
      << "sequence_expand: Out " << param.Out->dims() << " does not hold " << out_rows
      << " rows of " << width;
  T* out = param.Out->template mutable_data<T>();
  const std::vector<uint64_t>* out_starts = nullptr;
  if (x_lod.size() == 1) {
    // One offset per repetition: as many as Y's reference rows, which Y
    // need not hold.
    std::vector<uint64_t> level = {0};
    CheckedReserve(&level, 1 + (ref.back() - ref.front()), "sequence_expand Out LoD");
    for (size_t i = 1; i < ref.size(); ++i) {
      for (uint64_t r = 0; r < ref[i] - ref[i - 1]; ++r) {
        level.push_back(level.back() + x_lod[0][i] - x_lod[0][i - 1]);
      }
    }
    LoD* out_lod = param.Out->mutable_lod();
    if (out_lod->empty()) out_lod->emplace_back();
    (*out_lod)[0] = level;
    out_starts = &(*out_lod)[0];
  }
  SequenceExpandRows(x->template data<T>(), width, x_offsets, ref, out_starts, out);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(sequence_expand_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::SequenceExpandCompute;
  constexpr DataLayoutType kNCHW = DataLayoutType::kNCHW;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, kNCHW);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, kNCHW);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, kNCHW);
  RegisterHostKernel<SequenceExpandCompute<float>>("sequence_expand", "def", {f32, f32, f32});
  RegisterHostKernel<SequenceExpandCompute<int32_t>>("sequence_expand", "int32", {i32, i32, i32});
  RegisterHostKernel<SequenceExpandCompute<int64_t>>("sequence_expand", "int64", {i64, i64, i64});
}

}  // namespace zent
}  // namespace morvik
