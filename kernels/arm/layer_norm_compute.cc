/*
 * Validates the operands of a layer normalisation, views X as a matrix split at begin_norm_axis
 * and lets matrix_norm_row process it row by row. The split decides every other size: the
 * statistics follow the rows, Scale and Bias the columns. No output is resized here, so the
 * outputs must already have matching element counts.
 */
#include "kernels/arm/layer_norm_compute.h"

#include <cstdint>
#include <limits>

#include "backends/arm/math/norm/layer_norm.h"
#include "core/kernel_registry.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

void LayerNormCompute::Run() {
  const operators::LayerNormParam& p = Param();
  CheckHolds<float>(p.X, "layer_norm X");
  const DDim& dims = p.X->dims();
  const int rank = static_cast<int>(dims.size());
  // The axis is used as given, so a negative one is fatal and does not count from the end.
  CHECK(p.begin_norm_axis >= 0 && p.begin_norm_axis <= rank)
      << "layer_norm: begin_norm_axis " << p.begin_norm_axis << " outside [0, " << rank << "]";
  // X [2, 3, 4] split at axis 1 gives 2 rows of 12 columns; split at axis 2 it gives 6 rows of 4.
  const int64_t rows = dims.count(0, p.begin_norm_axis);
  const int64_t cols = dims.count(p.begin_norm_axis, rank);
  // matrix_norm_row is called with int extents, so both must fit before the casts below.
  constexpr int64_t kIntMax = std::numeric_limits<int>::max();
  CHECK(rows <= kIntMax && cols <= kIntMax) << "layer_norm: " << dims << " too large";
  const float* scale = OptionalFloats(p.Scale, cols, "layer_norm Scale", "normalised element");
  const float* bias = OptionalFloats(p.Bias, cols, "layer_norm Bias", "normalised element");
  CHECK_EQ(p.Y->numel(), p.X->numel()) << "layer_norm: Y must be shaped like X";
  CHECK_EQ(p.Mean->numel(), rows) << "layer_norm: Mean must hold one value per row";
  CHECK_EQ(p.Variance->numel(), rows) << "layer_norm: Variance must hold one value per row";
  float* y = p.Y->mutable_data<float>();
  float* mean = p.Mean->mutable_data<float>();
  float* var = p.Variance->mutable_data<float>();
  zent::arm::math::matrix_norm_row(p.X->data<float>(), scale, bias, y, mean, var,
                                   static_cast<int>(rows), static_cast<int>(cols), p.epsilon);
}

MORVIK_REGISTER_KERNELS(layer_norm_compute) {
  const KernelBindingType t = ArmTensor();
  RegisterArmKernel<LayerNormCompute>("layer_norm", "def", {t, t, t, t, t, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
