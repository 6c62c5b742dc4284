/*
 * Runs the float activation kernels for ARM and registers them. Most Run methods call Prepare,
 * which checks X, sizes Out and collects pointers, element count and threads, and then make one
 * call to a math routine with the operator's own coefficients. PRelu adds shape and slope checks
 * before that, and Sign does the same steps by hand because its parameter record has another type.
 * The registration block at the end ties each class to its operator name and also registers the
 * host activations.
 */
#include "kernels/arm/activation_compute.h"

#include <string>

#include "backends/arm/math/activation/activation_fp32.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "kernels/host/activation_compute.h"
#include "kernels/host/prelu_slopes.h"
#include "operators/params/activation.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

namespace {

// What every activation run takes from its record and context.
struct ActivationIo {
  // Refers to the kernel's own record, so this struct must not outlive it; a Run uses it only
  // within its own call.
  const operators::ActivationParam& param;
  const float* x;
  float* out;
  int n;
  int threads;
};

// Out must already have its shape, with as many elements as X: mutable_data sizes the memory from
// Out's dims, while n is counted from X. That count must also fit an int.
ActivationIo Prepare(KernelBase* kernel) {
  const operators::ActivationParam& param = kernel->Param<operators::ActivationParam>();
  const int threads = kernel->context()->GetArmContext().threads();
  // Before sizing Out, which may be X itself.
  CheckHolds<float>(param.X, "X");
  float* out = param.Out->mutable_data<float>();
  // X's pointer is fetched after Out has been sized, so it is current even when both share a
  // buffer. In place, the check above has shown that the memory covers X, so sizing an equal Out
  // need not grow it and lose the contents.
  const float* x = param.X->data<float>();
  return {param, x, out, static_cast<int>(param.X->dims().Product()), threads};
}

}  // namespace

template <PrecisionType P>
void ReluCompute<P>::Run() {
  const ActivationIo io = Prepare(this);
  math::act_relu(io.x, io.out, io.n, io.threads);
}

// By the usual definition alpha scales only negative inputs: with alpha 0.1, -2 becomes -0.2 and 2
// stays 2.
void LeakyReluCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_leaky_relu(io.x, io.out, io.n, io.threads, io.param.leaky_relu_alpha);
}

template <PrecisionType P>
void PReluCompute<P>::Run() {
  const operators::ActivationParam& param = Param();
  const DDim& dims = param.X->dims();
  // The routine reads outer x channels x inner whatever the mode.
  CHECK_GE(dims.size(), 2u) << "prelu needs an input of rank 2 or more, got " << dims;
  // The slopes are checked before Prepare, so a bad record stops the run before Out is touched and
  // before alpha is read.
  CheckPreluSlopes(param);
  const TensorZent* alpha = param.prelu_alpha;
  // Everything after the channel dimension is folded into one extent: {2, 3, 4, 5} is passed as
  // outer 2, channels 3 and inner 20. In a rank 2 input the range is empty.
  const int64_t inner = dims.count(2, static_cast<int>(dims.size()));
  const ActivationIo io = Prepare(this);
  math::act_prelu(io.x, io.out, static_cast<int>(dims[0]), static_cast<int>(dims[1]),
                  static_cast<int>(inner), param.prelu_mode, alpha->data<float>());
}

void SigmoidCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_sigmoid(io.x, io.out, io.n, io.threads);
}

template <PrecisionType P>
void TanhCompute<P>::Run() {
  const ActivationIo io = Prepare(this);
  math::act_tanh(io.x, io.out, io.n, io.threads);
}

// Relu6 is a clipped ReLU, so it shares act_relu_clipped with ReluClippedCompute; only the field
// that supplies the upper bound differs.
void Relu6Compute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_relu_clipped(io.x, io.out, io.n, io.threads, io.param.relu6_threshold);
}

void ThresholdedReluCompute::Run() {
  const ActivationIo io = Prepare(this);
  // This routine takes no thread count, so the context's thread setting is not passed on; several
  // kernels below are the same in this.
  math::act_thresholded_relu(io.x, io.out, io.n, io.param.thresholded_relu_threshold);
}

void EluCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_elu(io.x, io.out, io.n, io.threads, io.param.elu_alpha);
}

void ReluClippedCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_relu_clipped(io.x, io.out, io.n, io.threads, io.param.relu_clipped_coef);
}

void SwishCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_swish(io.x, io.out, io.n, io.threads, io.param.swish_beta);
}

void LogCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_log(io.x, io.out, io.n, io.threads);
}

void ExpCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_exp(io.x, io.out, io.n, io.threads);
}

void FloorCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_floor(io.x, io.out, io.n);
}

template <PrecisionType P>
void HardSigmoidCompute<P>::Run() {
  const ActivationIo io = Prepare(this);
  // Slope goes before offset. By the usual definition, slope * x + offset clamped to 0..1, a slope
  // of 0.2 and an offset of 0.5 turn x = 1 into 0.7.
  math::act_hard_sigmoid(io.x, io.out, io.n, io.param.hard_sigmoid_slope,
                         io.param.hard_sigmoid_offset);
}

void SqrtCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_sqrt(io.x, io.out, io.n);
}

void RsqrtCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_rsqrt(io.x, io.out, io.n);
}

void SquareCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_square(io.x, io.out, io.n);
}

template <PrecisionType P>
void HardSwishCompute<P>::Run() {
  const ActivationIo io = Prepare(this);
  // The order is threshold, scale, offset. In the usual formula, x * min(max(x + offset, 0),
  // threshold) / scale, the values 6, 6 and 3 turn x = 1 into 4 / 6, about 0.67.
  math::act_hard_swish(io.x, io.out, io.n, io.threads, io.param.hard_swish_threshold,
                       io.param.hard_swish_scale, io.param.hard_swish_offset);
}

void ReciprocalCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_reciprocal(io.x, io.out, io.n);
}

void AbsCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_abs(io.x, io.out, io.n);
}

void GeluCompute::Run() {
  const ActivationIo io = Prepare(this);
  // gelu_approximate is handed on unchanged; the choice between the two forms is left to act_gelu.
  math::act_gelu(io.x, io.out, io.n, io.param.gelu_approximate);
}

template <typename T>
void ErfCompute<T>::Run() {
  const ActivationIo io = Prepare(this);
  math::act_erf(io.x, io.out, io.n);
}

template <typename T>
void SignCompute<T>::Run() {
  // Prepare reads an ActivationParam and so cannot serve here. The order is kept: X is checked
  // first, then Out is sized, and X's pointer is read last.
  const operators::SignParam& param = Param();
  CheckHolds<float>(param.X, "X");
  float* out = param.Out->mutable_data<float>();
  math::act_sign(param.X->data<float>(), out, static_cast<int>(param.X->numel()));
}

template <typename T>
void SoftPlusCompute<T>::Run() {
  const ActivationIo io = Prepare(this);
  math::act_softplus(io.x, io.out, io.n, io.param.softplus_beta);
}

template <typename T>
void MishCompute<T>::Run() {
  const ActivationIo io = Prepare(this);
  // The threshold comes from relu6_threshold, the field Relu6Compute reads too, so a change to its
  // meaning affects both.
  math::act_mish(io.x, io.out, io.n, io.param.relu6_threshold);
}

// The template bodies are defined in this source file, so other sources can link only to the
// instantiations listed here. Another precision or element type needs its own line.
template class ReluCompute<PrecisionType::kFloat>;
template class PReluCompute<PrecisionType::kFloat>;
template class TanhCompute<PrecisionType::kFloat>;
template class HardSigmoidCompute<PrecisionType::kFloat>;
template class HardSwishCompute<PrecisionType::kFloat>;
template class ErfCompute<float>;
template class SignCompute<float>;
template class SoftPlusCompute<float>;
template class MishCompute<float>;

namespace {

// Registers K under the alias "def" with an empty binding list, then calls FetchKernelBindingTypes
// once per binding, each time with a single ArmTensor(). For prelu, with bindings 4, that makes
// four calls.
template <typename K>
void RegisterActivation(const char* op_type, int bindings) {
  RegisterArmKernel<K>(op_type, "def", {});
  for (int i = 0; i < bindings; ++i) FetchKernelBindingTypes({ArmTensor()});
}

}  // namespace

// A new activation needs a line here as well as its Run method. The count is 2 for most operators,
// 3 for leaky_relu, relu_clipped and swish, and 4 for prelu.
MORVIK_REGISTER_KERNELS(activation_compute) {
  RegisterActivation<ReluCompute<PrecisionType::kFloat>>("relu", 2);
  RegisterActivation<LeakyReluCompute>("leaky_relu", 3);
  RegisterActivation<PReluCompute<PrecisionType::kFloat>>("prelu", 4);
  RegisterActivation<SigmoidCompute>("sigmoid", 2);
  RegisterActivation<TanhCompute<PrecisionType::kFloat>>("tanh", 2);
  RegisterActivation<Relu6Compute>("relu6", 2);
  RegisterActivation<ThresholdedReluCompute>("thresholded_relu", 2);
  RegisterActivation<EluCompute>("elu", 2);
  RegisterActivation<ReluClippedCompute>("relu_clipped", 3);
  RegisterActivation<SwishCompute>("swish", 3);
  RegisterActivation<LogCompute>("log", 2);
  RegisterActivation<ExpCompute>("exp", 2);
  RegisterActivation<FloorCompute>("floor", 2);
  RegisterActivation<HardSigmoidCompute<PrecisionType::kFloat>>("hard_sigmoid", 2);
  RegisterActivation<SqrtCompute>("sqrt", 2);
  RegisterActivation<RsqrtCompute>("rsqrt", 2);
  RegisterActivation<SquareCompute>("square", 2);
  RegisterActivation<HardSwishCompute<PrecisionType::kFloat>>("hard_swish", 2);
  RegisterActivation<ReciprocalCompute>("reciprocal", 2);
  RegisterActivation<AbsCompute>("abs", 2);
  RegisterActivation<GeluCompute>("gelu", 2);
  RegisterActivation<ErfCompute<float>>("erf", 2);
  RegisterActivation<SignCompute<float>>("sign", 2);
  RegisterActivation<SoftPlusCompute<float>>("softplus", 2);
  RegisterActivation<MishCompute<float>>("mish", 2);
  // The host activations have no block of their own here: they are registered as part of this one,
  // after the ARM kernels.
  host::RegisterHostActivations();
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
