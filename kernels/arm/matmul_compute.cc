/*
 * Multiplies matrices, vectors and batches of matrices in two stages. ReInitWhenNeeded turns the
 * operand shapes into the GEMM extents and leading dimensions and, for int8, the scale vectors.
 * Run takes these members as they are and picks its branch from the ranks and flags again, so the
 * branches of the two methods must agree. Run therefore has to follow ReInitWhenNeeded whenever a
 * shape has changed.
 */
#include "kernels/arm/matmul_compute.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "backends/arm/math/gemm/sgemm.h"
#include "backends/arm/math/int8/gemm_s8.h"
#include "backends/arm/math/int8/scale_columns.h"
#include "core/kernel_registry.h"
#include "kernels/arm/int8_column_scales.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/dense.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <PrecisionType PIn, PrecisionType POut>
void MatMulCompute<PIn, POut>::PrepareForRun() {
  this->EnsureArmContext();
}

template <PrecisionType PIn, PrecisionType POut>
void MatMulCompute<PIn, POut>::ReInitWhenNeeded() {
  const operators::MatMulParam& param = this->Param();
  const DDim& x_dims = param.X->dims();
  const DDim& y_dims = param.Y->dims();
  // Equal shapes keep the extents and int8 scales of the last call, so these hold only while the
  // transpose flags, alpha and the scales stay the same too.
  if (DDimEquals(x_dims, cached_x_dims_) && DDimEquals(y_dims, cached_y_dims_)) return;
  const size_t rx = x_dims.size();
  const size_t ry = y_dims.size();
  const bool tx = param.transpose_X;
  const bool ty = param.transpose_Y;
  auto x = [&](size_t i) { return static_cast<int>(x_dims[i]); };
  auto y = [&](size_t i) { return static_cast<int>(y_dims[i]); };

  if (rx >= 2 && ry >= 2) {
    // X of [2, 3] with transpose_X gives m_ = 3 and k_ = 2, while lda_ remains 3, the stored row
    // length, since the data is not rearranged beforehand.
    m_ = tx ? x(rx - 1) : x(rx - 2);
    k_ = tx ? x(rx - 2) : x(rx - 1);
    lda_ = x(rx - 1);
    if (ty) {
      n_ = y(ry - 2);
      // A stored row of Y holds k_ values here, which the checks below confirm.
      ldb_ = k_;
    } else {
      n_ = ldb_ = y(ry - 1);
    }
    if (rx == 2 && ry == 2) {
      if (ty) {
        CHECK_EQ(k_, y_dims[1]) << "k_ must be equal y_dims[1]";
      } else {
        CHECK_EQ(k_, y_dims[0]) << "k_ must be equal y_dims[0]";
      }
    } else if (ty) {
      CHECK_EQ(k_, y_dims[y_dims.size() - 1]) << "k_ must be equal y_dims[y_dims.size() - 1]";
    } else {
      CHECK_EQ(k_, y_dims[y_dims.size() - 2]) << "k_ must be equal y_dims[y_dims.size() - 2]";
    }
    if (rx >= 3 && ry >= 3) {
      const int64_t sum_x = x_dims.count(0, static_cast<int>(rx) - 2);
      const int64_t sum_y = y_dims.count(0, static_cast<int>(ry) - 2);
      CHECK_EQ(sum_x, sum_y) << "sum_x(x_dims[0]+..x_dims[size()-2]) must be equal with "
                                "sum_y(y_dims[0]+..y_dims[size()-2])";
    }
    ldc_ = n_;
  } else if (rx >= 2 && ry == 1) {
    // A vector Y: the operator's shape ignores both transpose flags, and so
    // does the product.
    m_ = static_cast<int>(x_dims.count(0, static_cast<int>(rx) - 1));
    // X of [2, 3, 4] with Y of [4] becomes one product with m_ = 6 and k_ = 4, the leading dims
    // flattened into rows.
    n_ = ldb_ = ldc_ = 1;
    if (rx == 2) {
      k_ = lda_ = x(1);
      CHECK_EQ(k_, y_dims[0]) << "k_ must be equal y_dims[0]";
    } else {
      k_ = lda_ = y(0);
      CHECK_EQ(k_, x_dims[x_dims.size() - 1]) << "k_ must be equal x_dims[x_dims.size() - 1]";
    }
  } else if (rx == 1 && ry == 1 && tx && ty) {
    m_ = x(0);
    // An X of 3 values is a 3 x 1 matrix and a Y of 4 values a 1 x 4 one, which gives 12 outputs.
    k_ = lda_ = 1;
    n_ = ldb_ = ldc_ = y(0);
  } else if (rx == 1 && ry == 1 && !tx && !ty) {
    m_ = 1;
    k_ = lda_ = x(0);
    n_ = ldb_ = ldc_ = 1;
    CHECK_EQ(x_dims[0], y_dims[0]) << "x_dims[0] must be equal y_dims[0]";
  }
  // Rank pairs without a branch above arrive here with the old extents; Run is where they become
  // fatal.
  cached_x_dims_ = x_dims;
  cached_y_dims_ = y_dims;
  if (PIn == PrecisionType::kInt8) {
    // One factor per output column: input_scale 0.5, alpha 4 and a weight scale of 0.1 give 0.2.
    dequant_scales_ =
        Int8ColumnScales(param.weight_scale, param.input_scale * param.alpha, n_, "matmul");
    unit_scales_.assign(m_ > 0 ? m_ : 0, 1.f);
  }
}

template <PrecisionType PIn, PrecisionType POut>
void MatMulCompute<PIn, POut>::Run() {
  constexpr bool kInt8 = PIn == PrecisionType::kInt8;
  using T = typename std::conditional<kInt8, int8_t, float>::type;
  const operators::MatMulParam& param = this->Param();
  ARMContext& ctx = this->context()->GetArmContext();
  const DDim& x_dims = param.X->dims();
  const DDim& y_dims = param.Y->dims();
  const size_t rx = x_dims.size();
  const size_t ry = y_dims.size();
  const bool tx = param.transpose_X;
  const bool ty = param.transpose_Y;
  const float alpha = param.alpha;
  float* out = param.Out->template mutable_data<float>();
  CheckHolds<T>(param.X, "matmul X");
  CheckHolds<T>(param.Y, "matmul Y");
  const T* x = param.X->template data<T>();
  const T* y = param.Y->template data<T>();
  // Shares the prepared extents between the branches; the callers vary just the flags and
  // addresses. The float path applies alpha during the product and passes 0 as beta, so earlier
  // contents of Out do not count.
  auto gemm = [&](bool ta, bool tb, const T* a, const T* b, float* c) {
    if constexpr (kInt8) {
      // Integer products with unit row scales, then the column scales
      // (alpha folded in).
      gemm_s8<float>(ta, tb, m_, n_, k_, a, b, c, nullptr, false, unit_scales_.data(),
                     FusedActivation(), &ctx);
      zent::arm::math::scale_columns(c, dequant_scales_.data(), m_, n_);
    } else {
      sgemm(ta, tb, m_, n_, k_, alpha, a, lda_, b, ldb_, 0.f, c, ldc_, nullptr, false,
            FusedActivation(), &ctx);
    }
  };

  if (rx >= 2 && ry >= 2 && !(rx == 2 && ry == 2)) {
    // Batches: a 2-D operand is the same matrix for every batch.
    const int64_t x_step = rx >= 3 ? x_dims[rx - 2] * x_dims[rx - 1] : 0;
    const int64_t y_step = ry >= 3 ? y_dims[ry - 2] * y_dims[ry - 1] : 0;
    // Widened before multiplying, as m_ * n_ may exceed 32 bits.
    const int64_t out_step = static_cast<int64_t>(m_) * n_;
    const int64_t batches = rx >= 3 ? x_dims.count(0, static_cast<int>(rx) - 2)
                                    : y_dims.count(0, static_cast<int>(ry) - 2);
    // X of [2, 3, 4] with Y of [4, 5] makes 2 calls, stepping X by 12, Y by 0 and out by 15.
    for (int64_t b = 0; b < batches; ++b) {
      gemm(tx, ty, x + b * x_step, y + b * y_step, out + b * out_step);
    }
  } else if (rx == 2 && ry == 2) {
    gemm(tx, ty, x, y, out);
  } else if (rx >= 2 && ry == 1) {
    // The flags are false because the extents for a vector Y were set up without regard to them.
    gemm(false, false, x, y, out);
  } else if (rx == 1 && ry == 1 && tx && ty) {
    gemm(false, false, x, y, out);
  } else if (rx == 1 && ry == 1 && !tx && !ty) {
    if constexpr (kInt8) {
      // Summed as integers and converted once at the end: 3 * 4 + (-2) * 5 gives 2, then comes the
      // scale, which already holds alpha.
      int32_t sum = 0;
      for (int64_t i = 0; i < x_dims[0]; ++i) {
        sum = arm_semantics::WrapAdd(sum, static_cast<int32_t>(x[i]) * y[i]);
      }
      out[0] = static_cast<float>(sum) * dequant_scales_[0];
    } else {
      float sum = 0.f;
      // x[i] * alpha is rounded on its own, then fma rounds the product and sum together;
      // splitting it may change the last bits.
      for (int64_t i = 0; i < x_dims[0]; ++i) sum = std::fma(x[i] * alpha, y[i], sum);
      out[0] = sum;
    }
  } else if (rx == 1 && ry == 1) {
    LOG(FATAL) << "not supported x_dims.(" << x_dims << ") and y_dims(" << y_dims << ")"
               << ", and x_transpose: " << tx << ", y_transpose: " << ty;
  } else {
    // Reached, for instance, by a 1-D X with a 2-D Y.
    LOG(FATAL) << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")";
  }
}

template class MatMulCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
template class MatMulCompute<PrecisionType::kInt8, PrecisionType::kFloat>;

MORVIK_REGISTER_KERNELS(matmul_compute) {
  const KernelBindingType t = ArmTensor();
  const KernelBindingType i8 = ArmTensor(PrecisionType::kInt8);
  RegisterArmKernel<MatMulCompute<PrecisionType::kFloat, PrecisionType::kFloat>>("matmul", "def",
                                                                                 {t, t, t});
  RegisterArmKernel<MatMulCompute<PrecisionType::kInt8, PrecisionType::kFloat>>("matmul", "def",
                                                                                {i8, i8, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
