#include "kernels/arm/activation_compute.h"

#include <string>

#include "backends/arm/math/activation/activation_fp32.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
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
  const operators::ActivationParam& param;
  const float* x;
  float* out;
  int n;
  int threads;
};

ActivationIo Prepare(KernelBase* kernel) {
  const operators::ActivationParam& param = kernel->Param<operators::ActivationParam>();
  const int threads = kernel->context()->GetArmContext().threads();
  float* out = param.Out->mutable_data<float>();
  CheckHolds<float>(param.X, "X");
  const float* x = param.X->data<float>();
  return {param, x, out, static_cast<int>(param.X->dims().Product()), threads};
}

// The slopes prelu reads for an input of outer x channels x inner.
int64_t PreluSlopeCount(const std::string& mode, int64_t outer, int64_t channels, int64_t inner) {
  if (mode == "all") return 1;
  if (mode == "channel") return channels;
  return outer * channels * inner;
}

}  // namespace

template <PrecisionType P>
void ReluCompute<P>::Run() {
  const ActivationIo io = Prepare(this);
  math::act_relu(io.x, io.out, io.n, io.threads);
}

void LeakyReluCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_leaky_relu(io.x, io.out, io.n, io.threads, io.param.leaky_relu_alpha);
}

template <PrecisionType P>
void PReluCompute<P>::Run() {
  const operators::ActivationParam& param = Param();
  const DDim& dims = param.X->dims();
  CHECK_GE(dims.size(), 2u) << "prelu needs an input of rank 2 or more, got " << dims;
  const TensorZent* alpha = param.prelu_alpha;
  CHECK(alpha != nullptr) << "prelu has no Alpha tensor";
  const int64_t inner = dims.count(2, static_cast<int>(dims.size()));
  const int64_t needed = PreluSlopeCount(param.prelu_mode, dims[0], dims[1], inner);
  CheckHolds<float>(alpha, "prelu Alpha");
  CHECK_GE(alpha->numel(), needed) << "prelu mode \"" << param.prelu_mode << "\" on " << dims
                                   << " needs " << needed << " slopes";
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

void Relu6Compute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_relu_clipped(io.x, io.out, io.n, io.threads, io.param.relu6_threshold);
}

void ThresholdedReluCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_thresholded_relu(io.x, io.out, io.n, io.param.thresholded_relu_threshold);
}

void EluCompute::Run() {
  const ActivationIo io = Prepare(this);
  math::act_elu(io.x, io.out, io.n, io.threads, io.param.elu_alpha);
}

template class ReluCompute<PrecisionType::kFloat>;
template class PReluCompute<PrecisionType::kFloat>;
template class TanhCompute<PrecisionType::kFloat>;

namespace {

template <typename K>
void RegisterActivation(const char* op_type, int bindings) {
  RegisterArmKernel<K>(op_type, "def", {});
  for (int i = 0; i < bindings; ++i) FetchKernelBindingTypes({ArmTensor()});
}

}  // namespace

MORVIK_REGISTER_KERNELS(activation_compute) {
  RegisterActivation<ReluCompute<PrecisionType::kFloat>>("relu", 2);
  RegisterActivation<LeakyReluCompute>("leaky_relu", 3);
  RegisterActivation<PReluCompute<PrecisionType::kFloat>>("prelu", 4);
  RegisterActivation<SigmoidCompute>("sigmoid", 2);
  RegisterActivation<TanhCompute<PrecisionType::kFloat>>("tanh", 2);
  RegisterActivation<Relu6Compute>("relu6", 2);
  RegisterActivation<ThresholdedReluCompute>("thresholded_relu", 2);
  RegisterActivation<EluCompute>("elu", 2);
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
