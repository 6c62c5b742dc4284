/*
 * Folds two tensors into matrices and multiplies them, either in float or from int8 operands to a
 * float result. Each run derives the extents from the current dims, requests the output buffer,
 * checks the operands' precision, and then takes a matrix-vector routine for a single output
 * column or a matrix-matrix one otherwise. The float path is an explicit specialization; the
 * generic body serves int8 and ends by scaling the columns.
 */
#include "kernels/arm/mul_compute.h"

#include "backends/arm/math/gemm/sgemm.h"
#include "backends/arm/math/gemm/sgemv.h"
#include "backends/arm/math/int8/gemm_s8.h"
#include "backends/arm/math/int8/gemv_arm_int8.h"
#include "backends/arm/math/int8/scale_columns.h"
#include "core/kernel_registry.h"
#include "kernels/arm/int8_column_scales.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/dense.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <PrecisionType PIn, PrecisionType POut>
void MulCompute<PIn, POut>::PrepareForRun() {
  this->EnsureArmContext();
}

template <PrecisionType PIn, PrecisionType POut>
void MulCompute<PIn, POut>::SetExtents() {
  const operators::MulParam& param = this->Param();
  const DDim& x_dims = param.x->dims();
  const DDim& y_dims = param.y->dims();
  const int x_rank = static_cast<int>(x_dims.size());
  const int y_rank = static_cast<int>(y_dims.size());
  // Dims before the split fold into rows, the rest into columns: X of [2, 3, 4] with
  // x_num_col_dims 1 gives m_ = 2 and a width of 12, so Y has to fold to 12 rows.
  m_ = static_cast<int>(x_dims.Slice(0, param.x_num_col_dims).Product());
  const int x_w = static_cast<int>(x_dims.Slice(param.x_num_col_dims, x_rank).Product());
  const int y_h = static_cast<int>(y_dims.Slice(0, param.y_num_col_dims).Product());
  n_ = static_cast<int>(y_dims.Slice(param.y_num_col_dims, y_rank).Product());
  CHECK_EQ(x_w, y_h) << "x_w must be equal with y_h";
  k_ = x_w;
}

// The header declares this specialization ahead of any instantiation, as the language requires;
// the float instantiation at the end of the unit therefore uses this body and not the generic one.
template <>
void MulCompute<PrecisionType::kFloat, PrecisionType::kFloat>::Run() {
  const operators::MulParam& param = this->Param();
  ARMContext& ctx = context()->GetArmContext();
  SetExtents();
  float* out = param.output->mutable_data<float>();
  CheckHolds<float>(param.x, "mul X");
  CheckHolds<float>(param.y, "mul Y");
  const float* x = param.x->data<float>();
  const float* y = param.y->data<float>();
  if (n_ == 1) {
    sgemv(x, y, out, false, m_, k_, false, nullptr, 0.f, FusedActivation(), &ctx);
    return;
  }
  // The folded matrices are dense and row-major, so each leading dimension is just the row width:
  // k_ for x, n_ for y and out.
  sgemm_via_workspace(false, false, m_, n_, k_, 1.f, x, k_, y, n_, 0.f, out, n_, nullptr, false,
                      FusedActivation(), &ctx);
}

// The int8 form.
template <PrecisionType PIn, PrecisionType POut>
void MulCompute<PIn, POut>::Run() {
  const operators::MulParam& param = this->Param();
  ARMContext& ctx = this->context()->GetArmContext();
  SetExtents();
  dequant_scales_ = Int8ColumnScales(param.weight_scale, param.input_scale, n_, "mul");
  // The weight scales vary by column, so they cannot go in as row factors; ones are passed
  // instead. A negative m_ is clamped because assign would convert it to a huge count.
  unit_scales_.assign(m_ > 0 ? m_ : 0, 1.f);

  float* out = param.output->template mutable_data<float>();
  CheckHolds<int8_t>(param.x, "mul X");
  CheckHolds<int8_t>(param.y, "mul Y");
  const int8_t* x = param.x->data<int8_t>();
  const int8_t* y = param.y->data<int8_t>();
  if (n_ == 1) {
    gemv_int8<float>(x, y, out, false, m_, k_, unit_scales_.data(), false, nullptr,
                     FusedActivation(), &ctx);
  } else {
    gemm_s8<float>(false, false, m_, n_, k_, x, y, out, nullptr, false, unit_scales_.data(),
                   FusedActivation(), &ctx);
  }
  // Element (i, j) is multiplied by dequant_scales_[j]: with input scale 0.5 and weight scale 0.1,
  // a product of 40 becomes 2.
  zent::arm::math::scale_columns(out, dequant_scales_.data(), m_, n_);
}

template class MulCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
template class MulCompute<PrecisionType::kInt8, PrecisionType::kFloat>;

MORVIK_REGISTER_KERNELS(mul_compute) {
  const KernelBindingType t = ArmTensor();
  const KernelBindingType i8 = ArmTensor(PrecisionType::kInt8);
  RegisterArmKernel<MulCompute<PrecisionType::kFloat, PrecisionType::kFloat>>("mul", "def",
                                                                              {t, t, t});
  RegisterArmKernel<MulCompute<PrecisionType::kInt8, PrecisionType::kFloat>>("mul", "def",
                                                                             {i8, i8, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
