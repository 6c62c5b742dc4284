// ARM kernel of "mul": X folded into an m x k matrix at x_num_col_dims, Y
// into k x n at y_num_col_dims, Out = X x Y. One output column runs as a
// GEMV; otherwise X is packed into the calling thread's workspace and
// multiplied by the prepacked GEMM.
//
// The int8 form (int8 X and Y, float Out) takes the int32 products with
// unit row scales and then scales column j by weight_scale[j] (or the single
// weight scale) times input_scale.
#pragma once

#include <vector>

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
  // m_, n_ and k_ from the operands' dims; fatal when X's columns are not
  // Y's rows.
  void SetExtents();

  int m_{0};
  int n_{0};
  int k_{0};
  std::vector<float> dequant_scales_;
  std::vector<float> unit_scales_;
};

template <>
void MulCompute<PrecisionType::kFloat, PrecisionType::kFloat>::Run();
extern template class MulCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
extern template class MulCompute<PrecisionType::kInt8, PrecisionType::kFloat>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
