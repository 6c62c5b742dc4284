// "transpose" and "transpose2" on ARM: output axis i is input axis axis[i].
// The permutation is classified once per input shape: no data moves (the
// identity, or every permuted extent 1) and the output is a copy; one axis
// moves to the end and float data runs as a batched matrix transpose in 4x4
// NEON tiles; anything else walks the general permutation, for float, int8,
// int32, int64 and double elements and any rank.
#pragma once

#include <cstdint>
#include <vector>

#include "core/dim.h"
#include "core/kernel.h"
#include "core/tensor.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct TransposeParam;
}  // namespace operators
namespace kernels {
namespace arm {

// num consecutive row-major h x w matrices into w x h ones: input element
// (r, c) of each goes to output element (c, r). The 4-row blocks are split
// over the OpenMP team.
void transpose_mat(const float* din, float* dout, int num, int w, int h);

// output = input with its axes permuted by `axis` (of the input's rank);
// the output's dims are set beforehand. Rows of output axis 1 are split over
// the OpenMP team, once per index of output axis 0.
template <typename T>
void transpose_generic(const std::vector<int32_t>& axis, const TensorZent& input,
                       TensorZent* output);

class TransposeCompute : public ArmKernel<operators::TransposeParam, PrecisionType::kAny> {
 public:
  // Classifies the permutation for the first input shape.
  void PrepareForRun() override;
  // Classifies again when the input shape changed; a permutation whose
  // length is not the input's rank is fatal.
  void ReInitWhenNeeded() override;
  void Run() override;

  // The classification of the last input shape.
  bool moves_data() const { return moves_data_; }
  bool uses_matrix_transpose() const { return moves_data_ && use_matrix_transpose_; }

 private:
  bool moves_data_{false};
  bool use_matrix_transpose_{false};
  int32_t matrix_batch_{0};
  int32_t matrix_cols_{0};
  int32_t matrix_rows_{0};
  DDim cached_input_dims_;
};

// The same kernel under "transpose2".
class Transpose2Compute : public TransposeCompute {};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
