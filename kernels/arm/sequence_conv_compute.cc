/*
 * Computes a context convolution over variable-length sequences as a single matrix product. Run
 * validates shapes and the LoD, zeroes Out, lays the context window of each input row out as one
 * row of a column matrix, and multiplies that matrix by Filter. Windows are gathered sequence by
 * sequence, so they do not reach into a neighbouring sequence.
 */
#include "kernels/arm/sequence_conv_compute.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "backends/arm/math/gemm/sgemm.h"
#include "backends/arm/math/sequence/sequence_im2col.h"
#include "core/lod_check.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

void SequenceConvCompute::Run() {
  operators::SequenceConvParam& param = Param();
  ARMContext& ctx = context()->GetArmContext();
  const TensorZent* x = param.X;
  const TensorZent* filter = param.Filter;
  CHECK_EQ(x->dims().size(), 2u) << "sequence_conv: X must have rank 2";
  CHECK_EQ(filter->dims().size(), 2u) << "sequence_conv: Filter must have rank 2";
  CHECK_EQ(x->lod().size(), 1u) << "sequence_conv: X must have one LoD level";
  const int64_t rows = x->dims()[0];
  const int64_t width = x->dims()[1];
  CheckLoD(x->lod(), rows, LoDRows::kExact, "X");
  const int64_t length = param.contextLength;
  const int64_t start = param.contextStart;
  CHECK_EQ(param.contextStride, 1) << "sequence_conv: only a context stride of 1 is supported";
  // The window has to contain the current row: a contextLength of 3 allows a start of 0, -1 or -2.
  CHECK(start <= 0 && start > -length)
      << "sequence_conv: contextStart " << start << " outside (-contextLength, 0]";
  // The product reads length * width rows of Filter.
  CHECK_EQ(filter->dims()[0], length * width)
      << "sequence_conv: Filter rows are not contextLength x the width of X";
  const int64_t n = filter->dims()[1];
  const int64_t k = length * width;
  constexpr int64_t kIntMax = std::numeric_limits<int>::max();
  // sgemm takes its dimensions as int, so the casts below rely on this check.
  CHECK(rows <= kIntMax && n <= kIntMax && k <= kIntMax)
      << "sequence_conv: a product of " << rows << " x " << k << " x " << n << " is too large";
  // Dividing tests whether rows * k fits in 64 bits without computing the product first; the rows
  // == 0 test avoids a division by zero.
  CHECK(rows == 0 || k <= std::numeric_limits<int64_t>::max() / rows)
      << "sequence_conv: the column matrix is too large";
  CheckHolds<float>(x, "sequence_conv X");
  CheckHolds<float>(filter, "sequence_conv Filter");
  CHECK_EQ(param.Out->numel(), rows * n)
      << "sequence_conv: Out " << param.Out->dims() << " is not one row per row of X";

  float* out = param.Out->mutable_data<float>();
  // Filling before the early return gives Out defined values when k is 0 but rows and n are not.
  std::fill(out, out + rows * n, 0.f);
  if (rows == 0 || n == 0 || k == 0) return;

  std::vector<float> col(static_cast<size_t>(rows * k));
  const std::vector<uint64_t>& offsets = x->lod()[0];
  // A length of 3 with start -1 gives a padding of 1 on both sides, so row r sees rows r - 1 to r
  // + 1; with start 0 the padding is 0 above and 2 below.
  const int64_t up_pad = std::max<int64_t>(0, -start);
  const int64_t down_pad = std::max<int64_t>(0, start + length - 1);
  const float* in = x->data<float>();
  for (size_t i = 0; i + 1 < offsets.size(); ++i) {
    const auto begin = static_cast<int64_t>(offsets[i]);
    const auto end = static_cast<int64_t>(offsets[i + 1]);
    if (begin == end) continue;
    // Offsets index rows of X and rows of col alike: with offsets {0, 2, 5} the second sequence
    // fills rows 2 to 4 of col. The exact LoD check above means that the sequences together cover
    // every row.
    zent::arm::math::sequence_im2col(in + begin * width, up_pad, down_pad, end - begin, width,
                                     length, col.data() + begin * k, 1);
  }
  // [rows, k] times [k, n] gives [rows, n]; the 0.f factor discards what Out held.
  sgemm(false, false, static_cast<int>(rows), static_cast<int>(n), static_cast<int>(k), 1.f,
        col.data(), static_cast<int>(k), filter->data<float>(), static_cast<int>(n), 0.f, out,
        static_cast<int>(n), nullptr, false, FusedActivation(), &ctx);
}

}  // namespace arm
}  // namespace kernels

MORVIK_REGISTER_KERNELS(sequence_conv_compute) {
  using kernels::arm::ArmTensor;
  kernels::arm::RegisterArmKernel<kernels::arm::SequenceConvCompute>(
      "sequence_conv", "def", {ArmTensor(), ArmTensor(), ArmTensor()});
}

}  // namespace zent
}  // namespace morvik
