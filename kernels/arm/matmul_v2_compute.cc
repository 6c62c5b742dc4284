/*
 * Computes matrix products where either operand may also be a vector. ReInitWhenNeeded reduces
 * each accepted pair of ranks to one description: extents, effective transpose flags, batch steps
 * and the dot_ switch. Run then needs no shape logic: it checks the operands, handles the dot
 * product and the empty cases, and repeats one GEMM call per batch. A change to a rank branch must
 * therefore keep the extents, leading dimensions and batches_ consistent with each other.
 */
#include "kernels/arm/matmul_v2_compute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "backends/arm/math/gemm/sgemm.h"
#include "backends/arm/math/int8/gemm_s8.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/dense.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace {

// Every row of the rows x n block times scale column by column, the rows
// split over the threads.
void ScaleColumns(float* c, int64_t rows, int n, const float* scale) {
#pragma omp parallel for schedule(static)
  // The rows do not overlap, so the threads need no locking; i is 64-bit, which keeps i * n from
  // overflowing int.
  for (int64_t i = 0; i < rows; ++i) {
    float* row = c + i * n;
    for (int j = 0; j < n; ++j) row[j] *= scale[j];
  }
}

}  // namespace

template <PrecisionType PType, PrecisionType OutType>
void MatMulV2Compute<PType, OutType>::PrepareForRun() {
  this->EnsureArmContext();
}

// The CHECK_EQ expressions are spelled out: their text is the line.
template <PrecisionType PType, PrecisionType OutType>
void MatMulV2Compute<PType, OutType>::ReInitWhenNeeded() {
  const operators::MatMulParam& param = this->Param();
  const DDim& x_dims = param.X->dims();
  const DDim& y_dims = param.Y->dims();
  // The flags and int8 scales are read again only after a shape change, and Run relies on what was
  // stored then.
  if (x_dims == last_x_shape_ && y_dims == last_y_shape_) return;
  const size_t rx = x_dims.size();
  const size_t ry = y_dims.size();
  const bool xt = param.transpose_X;
  const bool yt = param.transpose_Y;
  auto x = [&](size_t i) { return GemmExtent(x_dims[i], "x_dims"); };
  auto y = [&](size_t i) { return GemmExtent(y_dims[i], "y_dims"); };
  trans_a_ = xt;
  trans_b_ = yt;
  // Reset because the branches below set these only when they need them: after a dot product, a
  // leftover dot_ would make a matrix product stop after one value.
  dot_ = false;
  batches_ = MatrixBatches();

  if (rx >= 2 && ry >= 2) {
    m_ = xt ? x(rx - 1) : x(rx - 2);
    k_ = xt ? x(rx - 2) : x(rx - 1);
    // The length of a stored row of X whichever way it is read: [2, 3] gives 3 with or without the
    // flag.
    lda_ = xt ? m_ : k_;
    if (rx == 2 && ry == 2) {
      if (yt) {
        CHECK_EQ(k_, y_dims[1]) << "k_ must be equal y_dims[1]";
      } else {
        CHECK_EQ(k_, y_dims[0]) << "k_ must be equal y_dims[0]";
      }
    } else if (yt) {
      CHECK_EQ(k_, y_dims[y_dims.size() - 1]) << "k_ must be equal y_dims[y_dims.size() - 1]";
    } else {
      CHECK_EQ(k_, y_dims[y_dims.size() - 2]) << "k_ must be equal y_dims[y_dims.size() - 2]";
    }
    n_ = yt ? y(ry - 2) : y(ry - 1);
    ldb_ = yt ? k_ : n_;
    ldc_ = n_;
    batches_ = BatchesOf(x_dims, y_dims, static_cast<int64_t>(m_) * n_);
  } else if (rx == 2 && ry == 1) {
    // Y is a column of k_ values whatever trans_y says.
    m_ = xt ? x(1) : x(0);
    // The flag on X still counts: [2, 3] transposed takes a Y of 2 values and yields 3.
    k_ = xt ? x(0) : x(1);
    lda_ = xt ? m_ : k_;
    n_ = ldb_ = ldc_ = 1;
    trans_b_ = false;
    CHECK_EQ(k_, y_dims[0]) << "k_ must be equal y_dims[0]";
  } else if (rx >= 3 && ry == 1) {
    n_ = ldb_ = ldc_ = 1;
    k_ = y(0);
    trans_b_ = false;
    if (xt) {
      // Out[b][j] = sum_i X[b][i][j] y[i]: one transposed product per batch.
      CHECK_EQ(k_, x_dims[x_dims.size() - 2]) << "k_ must be equal x_dims[x_dims.size() - 2]";
      m_ = lda_ = x(rx - 1);
      // X of [2, 3, 4] with Y of [3] runs 2 products of 4 outputs each, 12 elements of X apart.
      // The leading dims cannot be flattened into rows here, since the contracted dim is not the
      // last one.
      batches_.count = x_dims.count(0, static_cast<int>(rx) - 2);
      batches_.x_step = x_dims[rx - 2] * x_dims[rx - 1];
      batches_.out_step = m_;
    } else {
      CHECK_EQ(k_, x_dims[x_dims.size() - 1]) << "k_ must be equal x_dims[x_dims.size() - 1]";
      // The rows of all the matrices are contiguous, so batches_ keeps its single product: X of
      // [2, 3, 4] gives 6 rows.
      m_ = GemmExtent(x_dims.count(0, static_cast<int>(rx) - 1), "rows of X");
      lda_ = k_;
    }
  } else if (rx == 1 && ry >= 2) {
    m_ = 1;
    k_ = lda_ = x(0);
    trans_a_ = false;
    if (yt) {
      CHECK_EQ(k_, y_dims[y_dims.size() - 1]) << "k_ must be equal y_dims[y_dims.size() - 1]";
      // Y of [2, 3, 4] counts as 6 rows of 4, giving 6 outputs from one product.
      n_ = GemmExtent(y_dims.count(0, static_cast<int>(ry) - 1), "rows of Y");
      ldb_ = k_;
    } else {
      // One product per matrix of Y, contracting x[0] with its rows.
      if (ry == 2) {
        CHECK_EQ(k_, y_dims[0]) << "k_ must be equal y_dims[0]";
      } else {
        CHECK_EQ(k_, y_dims[y_dims.size() - 2]) << "k_ must be equal y_dims[y_dims.size() - 2]";
      }
      n_ = ldb_ = y(ry - 1);
      // X of [3] with Y of [2, 3, 4] gives 2 products, 12 elements of Y and 4 of Out apart. For a
      // 2-D Y the range is empty and has to count as 1.
      batches_.count = y_dims.count(0, static_cast<int>(ry) - 2);
      batches_.y_step = y_dims[ry - 2] * y_dims[ry - 1];
      batches_.out_step = n_;
    }
    ldc_ = n_;
  } else if (rx == 1 && ry == 1) {
    if (xt != yt) {
      LOG(FATAL) << "not supported x_dims(" << x_dims << ") and y_dims(" << y_dims << ")"
                 << ", when x_transpose is " << xt << " and y_transpose is " << yt;
    }
    // Both transposed is the dot product too: the operator sizes Out {1}.
    CHECK_EQ(x_dims[0], y_dims[0]) << "x_dims[0] must be equal y_dims[0]";
    m_ = n_ = ldb_ = ldc_ = 1;
    k_ = lda_ = x(0);
    dot_ = true;
    trans_a_ = trans_b_ = false;
  } else {
    LOG(FATAL) << "This x_dims: " << x_dims << " and y_dims: " << y_dims << " doesn't support!";
  }

  if constexpr (PType == PrecisionType::kInt8) {
    const std::vector<float>& y_scale = param.weight_scale;
    // A single scale serves all columns; otherwise the index below needs one per column. With
    // input_scale 0.5 and alpha 4, scales {0.1, 0.2} give {0.2, 0.4}.
    CHECK(y_scale.size() == 1 || y_scale.size() == static_cast<size_t>(n_))
        << "Y0_scale holds " << y_scale.size() << " values, neither 1 nor one per output column ("
        << n_ << ")";
    scale_.resize(n_);
    for (int j = 0; j < n_; ++j) {
      scale_[j] = param.input_scale * param.alpha * y_scale[y_scale.size() == 1 ? 0 : j];
    }
    scale_one_.assign(m_, 1.f);
  }
  // Stored last, so a shape that fails a check above is not remembered as prepared.
  last_x_shape_ = x_dims;
  last_y_shape_ = y_dims;
}

template <PrecisionType PType, PrecisionType OutType>
void MatMulV2Compute<PType, OutType>::CheckOutFits() {
  const operators::MatMulParam& param = this->Param();
  int64_t products = 0;
  // m_ * n_ fits in 64 bits because both are ints; multiplying by the batch count is what could
  // overflow.
  CHECK(!__builtin_mul_overflow(batches_.count, static_cast<int64_t>(m_) * n_, &products))
      << "the products overflow 64 bits";
  CHECK_EQ(products, param.Out->numel())
      << "matmul_v2 writes " << batches_.count << " x " << m_ << " x " << n_ << " values into Out "
      << param.Out->dims();
}

// The float instance runs sgemm with alpha; the int8 one gemm_s8 with unit
// row scales, then scales every column of Out by scale_.
template <PrecisionType PType, PrecisionType OutType>
void MatMulV2Compute<PType, OutType>::Run() {
  constexpr bool kInt8 = PType == PrecisionType::kInt8;
  using In = std::conditional_t<kInt8, int8_t, float>;
  const operators::MatMulParam& param = this->Param();
  ARMContext& ctx = this->context()->GetArmContext();
  CheckHolds<In>(param.X, "matmul_v2 X");
  CheckHolds<In>(param.Y, "matmul_v2 Y");
  // Comes before the writes, since the code below goes mostly by the prepared extents and not by
  // Out's size.
  CheckOutFits();
  const In* x = param.X->template data<In>();
  const In* y = param.Y->template data<In>();
  float* out = param.Out->template mutable_data<float>();
  const float alpha = param.alpha;
  if (dot_) {
    float sum = 0.f;
    for (int i = 0; i < k_; ++i) {
      if constexpr (kInt8) {
        sum += static_cast<float>(int32_t{x[i]} * int32_t{y[i]});
      } else {
        sum = std::fma(x[i] * alpha, y[i], sum);
      }
    }
    // scale_[0] already contains alpha; the float sum took it in term by term.
    out[0] = kInt8 ? sum * scale_[0] : sum;
    return;
  }
  // An empty sum is zero: [2, 0] by [0, 3] still has 6 outputs to fill.
  if (k_ == 0) {
    std::fill(out, out + param.Out->numel(), 0.f);
    return;
  }
  if (m_ == 0 || n_ == 0) return;
  for (int64_t b = 0; b < batches_.count; ++b) {
    const In* a = x + b * batches_.x_step;
    const In* bm = y + b * batches_.y_step;
    float* c = out + b * batches_.out_step;
    if constexpr (kInt8) {
      gemm_s8<float>(trans_a_, trans_b_, m_, n_, k_, a, bm, c, nullptr, false, scale_one_.data(),
                     FusedActivation(), &ctx);
    } else {
      sgemm(trans_a_, trans_b_, m_, n_, k_, alpha, a, lda_, bm, ldb_, 0.f, c, ldc_, nullptr, false,
            FusedActivation(), &ctx);
    }
  }
  // With several batches out_step is m_ * n_, so the results form one block of count * m_ rows and
  // can be scaled in a single pass.
  if constexpr (kInt8) ScaleColumns(out, batches_.count * m_, n_, scale_.data());
}

template class MatMulV2Compute<PrecisionType::kFloat, PrecisionType::kFloat>;
template class MatMulV2Compute<PrecisionType::kInt8, PrecisionType::kFloat>;

MORVIK_REGISTER_KERNELS(matmul_v2_compute) {
  const KernelBindingType f = ArmTensor();
  const KernelBindingType i8 = ArmTensor(PrecisionType::kInt8);
  RegisterArmKernel<MatMulV2Compute<PrecisionType::kFloat, PrecisionType::kFloat>>(
      "matmul_v2", "def", {f, f, f});
  RegisterArmKernel<MatMulV2Compute<PrecisionType::kInt8, PrecisionType::kFloat>>(
      "matmul_v2", "def", {i8, i8, f});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
