// ARM kernel of "matmul": Out = alpha x op(X) x op(Y), op transposing the
// last two dims when transpose_X / transpose_Y is set. Operands of rank 3 or
// more are batches of matrices over their leading dims (equal batch counts
// when both are); a 2-D operand is reused for every matrix of the other. A
// 1-D Y is a vector multiplied from the right whatever the transpose flags
// say; two 1-D operands give their dot product, or with both flags their
// outer product.
//
// The int8 form (int8 X and Y, float Out) takes the int32 products with
// unit row scales, then scales each column by input_scale x alpha x its
// weight scale (one, or one per column of the result).
#pragma once

#include <vector>

#include "core/dim.h"
#include "core/kernel.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct MatMulParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <PrecisionType PIn, PrecisionType POut>
class MatMulCompute : public ArmKernel<operators::MatMulParam, PIn> {
 public:
  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  int m() const { return m_; }
  int n() const { return n_; }
  int k() const { return k_; }
  int lda() const { return lda_; }
  int ldb() const { return ldb_; }
  int ldc() const { return ldc_; }

 private:
  int m_{0};
  int n_{0};
  int k_{0};
  int lda_{0};
  int ldb_{0};
  int ldc_{0};
  DDim cached_x_dims_;
  DDim cached_y_dims_;
  // int8: Y's column scales x input_scale x alpha, and unit row scales.
  std::vector<float> dequant_scales_;
  std::vector<float> unit_scales_;
};

extern template class MatMulCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
extern template class MatMulCompute<PrecisionType::kInt8, PrecisionType::kFloat>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
