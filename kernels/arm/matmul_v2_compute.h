// ARM kernel of "matmul_v2": Out = alpha x op(X) x op(Y) as the operator
// shapes it. Operands of rank 3 or more are batches of matrices (equal batch
// counts when both are), a 2-D operand is reused for every batch; a 1-D X is
// a row vector, a 1-D Y a column vector, and two vectors give their dot
// product. Each product is one GEMM on the operands in place: sgemm for
// float, or gemm_s8 for int8 with every column then scaled by
// input_scale x alpha x weight_scale[j]. The sizes are derived again only
// when the dims of X or Y change.
#pragma once

#include <vector>

#include "core/dim.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"
#include "kernels/arm/matmul_batches.h"

namespace morvik {
namespace zent {
namespace operators {
struct MatMulParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <PrecisionType PType, PrecisionType OutType>
class MatMulV2Compute : public ArmKernel<operators::MatMulParam, PType> {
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
  const MatrixBatches& batches() const { return batches_; }
  // The int8 instance's factor of each output column.
  const std::vector<float>& scale() const { return scale_; }

 private:
  // Fatal unless the products fill Out exactly.
  void CheckOutFits();

  int m_{1};
  int n_{1};
  int k_{1};
  int lda_{1};
  int ldb_{1};
  int ldc_{1};
  bool trans_a_{false};
  bool trans_b_{false};
  // Two vectors: a dot product, no GEMM.
  bool dot_{false};
  MatrixBatches batches_;
  std::vector<float> scale_;
  std::vector<float> scale_one_;
  DDim last_x_shape_;
  DDim last_y_shape_;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
