/*
 * Reduces inference-time batch normalisation to one multiply and one add per element.
 * PrepareForRun checks the four statistics and folds them into new_scale_ and new_bias_; Run then
 * reads just those two tensors together with the input. PrepareForRun must therefore come first,
 * and a later change to the statistics has no effect until it runs again.
 */
#include "kernels/arm/batch_norm_compute.h"

#include <cmath>

#include "backends/arm/math/elementwise/scale_bias.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/batch_norm.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

namespace {

void CheckInference(const operators::BatchNormParam& p) {
  // Either flag is enough. Both PrepareForRun and Run make this check, so a parameter switched to
  // training mode after preparation is still refused.
  CHECK(p.is_test || p.use_global_stats)
      << "training-mode batch_norm is not supported: is_test or use_global_stats must be set";
  if (p.data_layout != DataLayoutType::kNCHW) {
    LOG(FATAL) << "Unknown storage order: " << DataLayoutToStr(p.data_layout);
  }
}

// The per-channel statistic of `channels` floats.
const float* Statistic(const TensorZent* t, int64_t channels, const char* what) {
  // The length check matters because the folding loop indexes each statistic by channel up to the
  // count taken from X.
  CheckHolds<float>(t, what);
  CHECK_EQ(t->numel(), channels) << what << " must hold one value per channel";
  return t->data<float>();
}

}  // namespace

template <typename T, PrecisionType P>
void BatchNormCompute<T, P>::PrepareForRun() {
  const operators::BatchNormParam& p = this->Param();
  CheckInference(p);
  const int64_t ch = p.x->dims()[1];
  const float* scale = Statistic(p.scale, ch, "batch_norm Scale");
  const float* bias = Statistic(p.bias, ch, "batch_norm Bias");
  const float* mean = Statistic(p.mean, ch, "batch_norm Mean");
  const float* variance = Statistic(p.variance, ch, "batch_norm Variance");
  new_scale_.Resize({ch});
  new_bias_.Resize({ch});
  float* ns = new_scale_.mutable_data<float>();
  float* nb = new_bias_.mutable_data<float>();
  for (int64_t c = 0; c < ch; ++c) {
    // Epsilon is added under the root, so with a positive epsilon a channel of zero variance still
    // gets a finite factor.
    const float inv = 1.f / std::sqrt(p.epsilon + variance[c]);
    // Expands scale * (x - mean) * inv + bias into a slope and a constant. With scale 2, bias 1,
    // mean 3, variance 4 and epsilon taken as 0, inv is 0.5, the slope 1 and the constant -2; x =
    // 5 then gives 3 either way.
    nb[c] = std::fma(-(inv * scale[c]), mean[c], bias[c]);
    ns[c] = scale[c] * inv;
  }
}

template <typename T, PrecisionType P>
void BatchNormCompute<T, P>::Run() {
  const operators::BatchNormParam& p = this->Param();
  CheckInference(p);
  const DDim& dims = p.x->dims();
  // The folded tensors were sized from the X seen at preparation. Batch and inner extents may
  // differ on a later run, but the channel count may not, because it sets how many folded values
  // are used.
  CHECK_EQ(dims[1], new_scale_.numel())
      << "batch_norm input has another channel count than its statistics";
  float* y = p.y->mutable_data<float>();
  CheckHolds<float>(p.x, "batch_norm X");
  math::scale_per_channel<float>(p.x->data<float>(), y, static_cast<int>(dims[0]),
                                 static_cast<int>(dims[1]),
                                 static_cast<int>(dims.count(2, static_cast<int>(dims.size()))),
                                 new_scale_.data<float>(), new_bias_.data<float>());
}

template class BatchNormCompute<float, PrecisionType::kFloat>;

MORVIK_REGISTER_KERNELS(batch_norm_compute) {
  // Both op types share one kernel, since with frozen statistics there is nothing to synchronise.
  for (const char* op_type : {"batch_norm", "sync_batch_norm"}) {
    const KernelBindingType t = ArmTensor();
    RegisterArmKernel<BatchNormCompute<float, PrecisionType::kFloat>>(
        op_type, "def", {t, t, t, t, t, t, t, t, t, t, t});
  }
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
