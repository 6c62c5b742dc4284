/*
 * Repeats row i of X as many times as sequence i of Y has rows, and gives the result Y's offsets
 * as its LoD. Y contributes only its LoD and its first dimension, not its values. Run settles all
 * sizes before the copy loops, which write Out at the positions the offsets name.
 */
#include "kernels/arm/sequence_expand_as_compute.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <typename T>
void SequenceExpandAsCompute<T>::Run() {
  operators::SequenceExpandAsParam& param = this->Param();
  const LoD& y_lod = param.y->lod();
  CHECK_EQ(y_lod.size(), 1u);
  // At least two offsets means at least one sequence, so X must have at least one row to pass the
  // check below.
  CHECK_GT(y_lod[0].size(), 1u);
  const int64_t y_rows = param.y->dims().empty() ? 0 : param.y->dims()[0];
  // The last offset may lie below Y's row count; rows of Y past it have no counterpart in Out.
  CheckLoD(y_lod, y_rows, LoDRows::kAtMost, "Y");
  // This is a copy, so the loops and set_lod below do not depend on Y's LoD staying unchanged
  // while Out is written.
  const std::vector<uint64_t> offsets = y_lod[0];
  const TensorZent* x = param.x;
  CHECK(!x->dims().empty()) << "sequence_expand_as: X has rank 0";
  const int64_t rows = x->dims()[0];
  // Sequence i takes row i, an empty one included.
  CHECK_EQ(static_cast<uint64_t>(rows), offsets.size() - 1)
      << "sequence_expand_as: X rows differ from Y's sequences";
  CheckHolds<T>(x, "sequence_expand_as X");
  const int64_t width = rows == 0 ? 0 : x->numel() / rows;
  const auto total = static_cast<int64_t>(offsets.back());
  CHECK_EQ(param.out->numel(), total * width)
      << "sequence_expand_as: Out " << param.out->dims() << " does not hold " << total
      << " rows of " << width;
  const T* in = x->template data<T>();
  T* out = param.out->template mutable_data<T>();
  // With offsets {0, 2, 2, 5}, row 0 of X goes to output rows 0 and 1, row 1 is skipped because
  // its sequence is empty, and row 2 goes to rows 2 to 4.
  for (size_t i = 0; i + 1 < offsets.size(); ++i) {
    const T* row = in + static_cast<int64_t>(i) * width;
    for (uint64_t r = offsets[i]; r < offsets[i + 1]; ++r) {
      std::copy(row, row + width, out + static_cast<int64_t>(r) * width);
    }
  }
  param.out->set_lod({offsets});
}

}  // namespace arm
}  // namespace kernels

MORVIK_REGISTER_KERNELS(sequence_expand_as_compute) {
  using kernels::arm::ArmTensor;
  using kernels::arm::RegisterArmKernel;
  using kernels::arm::SequenceExpandAsCompute;
  RegisterArmKernel<SequenceExpandAsCompute<float>>("sequence_expand_as", "def",
                                                    {ArmTensor(), ArmTensor(), ArmTensor()});
  // Y is bound with the same element type as X and Out in each registration, although its elements
  // are not read.
  const KernelBindingType i32 = ArmTensor(PrecisionType::kInt32);
  RegisterArmKernel<SequenceExpandAsCompute<int32_t>>("sequence_expand_as", "int32",
                                                      {i32, i32, i32});
  const KernelBindingType i64 = ArmTensor(PrecisionType::kInt64);
  RegisterArmKernel<SequenceExpandAsCompute<int64_t>>("sequence_expand_as", "int64",
                                                      {i64, i64, i64});
}

}  // namespace zent
}  // namespace morvik
