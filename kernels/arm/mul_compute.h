// ARM kernel of "mul": X folded into an m x k matrix at x_num_col_dims, Y
// into k x n at y_num_col_dims, Out = X x Y. One output column runs as a
// GEMV; otherwise X is packed into the calling thread's workspace and
// multiplied by the prepacked GEMM.
#pragma once

#include "core/kernel.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct MulParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <PrecisionType PIn, PrecisionType POut>
class MulCompute : public ArmKernel<operators::MulParam, PIn> {
 public:
  void PrepareForRun() override;
  void Run() override;

  int m() const { return m_; }
  int n() const { return n_; }
  int k() const { return k_; }

 private:
  int m_{0};
  int n_{0};
  int k_{0};
};

template <>
void MulCompute<PrecisionType::kFloat, PrecisionType::kFloat>::Run();
extern template class MulCompute<PrecisionType::kFloat, PrecisionType::kFloat>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
