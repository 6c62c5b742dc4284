/*
 * Turns the float attributes of scale into coefficients of the element type, then hands the whole
 * tensor as one flat run to the math routine of the fused activation. Both orders of scale and
 * bias end up as x * scale + bias, because Coefficients folds the order into the bias before Run
 * picks a routine. The registrations at the end bind each element type to a kernel precision and
 * an alias.
 */
#include "kernels/arm/scale_compute.h"

#include <cmath>
#include <string>

#include "backends/arm/math/elementwise/scale_bias.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/scale.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

namespace {

// Scale, bias and activation constant in the element type.
template <typename T>
struct ScaleCoefficients {
  T scale;
  T bias;
  T alpha;
};

// A plain overload, which wins over the template below when the tag argument is a float. (x + b) *
// s is rewritten as x * s + b * s, so bias 3 with scale 2 and not bias_after_scale becomes bias 6.
ScaleCoefficients<float> Coefficients(const operators::ScaleParam& p, float) {
  const float bias = p.bias_after_scale ? p.bias : p.bias * p.scale;
  const float scale = std::isinf(p.scale) ? 0.f : p.scale;
  return {scale, bias, p.alpha};
}

template <typename T>
ScaleCoefficients<T> Coefficients(const operators::ScaleParam& p, T) {
  // Each attribute is converted before they are combined: scale 2.9 and bias 1.5 become 2 and 1,
  // so a bias applied first folds to 2 and not to 4.
  const T scale = zent::arm_semantics::SaturatingCast<T>(p.scale);
  const T bias = zent::arm_semantics::SaturatingCast<T>(p.bias);
  const T alpha = zent::arm_semantics::SaturatingCast<T>(p.alpha);
  return {scale, p.bias_after_scale ? bias : zent::arm_semantics::WrapMul(scale, bias), alpha};
}

}  // namespace

template <typename T, PrecisionType P>
void ScaleCompute<T, P>::Run() {
  operators::ScaleParam& param = this->Param();
  const int num = static_cast<int>(param.x->numel());
  CheckHolds<T>(param.x, "scale X");
  T* dout = param.output->template mutable_data<T>();
  const T* din = param.x->template data<T>();
  // T() is only a tag that selects the overload; its value is not read.
  const ScaleCoefficients<T> c = Coefficients(param, T());
  const std::string& act = param.activation_type;
  if (act.empty()) {
    math::scale<T>(din, dout, num, c.scale, c.bias);
  } else if (act == "relu") {
    math::scale_relu<T>(din, dout, num, c.scale, c.bias);
  } else if (act == "relu6") {
    math::scale_relu6<T>(din, dout, num, c.scale, c.bias, c.alpha);
  } else if (act == "leaky_relu") {
    math::scale_leaky_relu<T>(din, dout, num, c.scale, c.bias, c.alpha);
  } else {
    LOG(FATAL) << "scale does not fuse the activation \"" << act << "\"";
  }
  // When output and input are the same tensor, the LoD is already in place.
  if (!param.x->lod().empty() && param.output != param.x) param.output->set_lod(param.x->lod());
}

// These match the extern template declarations of the header, which keep other sources from
// instantiating the class themselves.
template class ScaleCompute<int32_t, PrecisionType::kFloat>;
template class ScaleCompute<int64_t, PrecisionType::kFloat>;
template class ScaleCompute<float, PrecisionType::kFloat>;
template class ScaleCompute<int32_t, PrecisionType::kInt32>;
template class ScaleCompute<int64_t, PrecisionType::kInt64>;

namespace {

// P is the precision of the kernel and element the type of its tensors; they differ for the
// integer kernels under kFloat.
template <typename T, PrecisionType P>
void RegisterScale(PrecisionType element, const char* alias) {
  RegisterArmKernel<ScaleCompute<T, P>>("scale", alias, {ArmTensor(element), ArmTensor(element)});
}

}  // namespace

MORVIK_REGISTER_KERNELS(scale_compute) {
  RegisterScale<int32_t, PrecisionType::kFloat>(PrecisionType::kInt32, "int32");
  RegisterScale<int64_t, PrecisionType::kFloat>(PrecisionType::kInt64, "int64");
  RegisterScale<float, PrecisionType::kFloat>(PrecisionType::kFloat, "def");
  RegisterScale<int32_t, PrecisionType::kInt32>(PrecisionType::kInt32, "def");
  RegisterScale<int64_t, PrecisionType::kInt64>(PrecisionType::kInt64, "def");
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
