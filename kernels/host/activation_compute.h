// Host float kernels of twenty activations, scalar on the calling thread
// with the single-precision math library: relu, leaky_relu, relu_clipped,
// prelu, sigmoid, tanh, swish, relu6, log, exp, floor, hard_sigmoid,
// rsqrt, square, hard_swish, reciprocal, abs, thresholded_relu, elu and
// softplus. Each maps X[i] to Out[i] for every element of X; Out keeps the
// shape the operator gave it.
//
// relu6 clips at the operator's threshold (relu6_threshold, 6 by default),
// as the ARM kernel does. prelu checks its slopes (kernels/host/prelu_slopes.h).
// fmaxf/fminf give the other operand for NaN: relu, relu6 and relu_clipped
// map NaN to 0, hard_sigmoid to 1, tanh to -1.
#pragma once

#include "kernels/host/host_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct ActivationParam;
}  // namespace operators
namespace kernels {
namespace host {

using HostActivationKernel =
    HostKernel<operators::ActivationParam, PrecisionType::kFloat, DataLayoutType::kNCHW>;

#define MORVIK_HOST_ACTIVATION(Name)                       \
  class Name : public HostActivationKernel {               \
   public:                                                 \
    void Run() override;                                   \
    bool ComputesInPlace() const override { return true; } \
  };
MORVIK_HOST_ACTIVATION(ReluCompute)
MORVIK_HOST_ACTIVATION(LeakyReluCompute)
MORVIK_HOST_ACTIVATION(ReluClippedCompute)
MORVIK_HOST_ACTIVATION(PReluCompute)
MORVIK_HOST_ACTIVATION(SigmoidCompute)
MORVIK_HOST_ACTIVATION(TanhCompute)
MORVIK_HOST_ACTIVATION(SwishCompute)
MORVIK_HOST_ACTIVATION(Relu6Compute)
MORVIK_HOST_ACTIVATION(LogCompute)
MORVIK_HOST_ACTIVATION(ExpCompute)
MORVIK_HOST_ACTIVATION(FloorCompute)
MORVIK_HOST_ACTIVATION(HardSigmoidCompute)
MORVIK_HOST_ACTIVATION(RsqrtCompute)
MORVIK_HOST_ACTIVATION(SquareCompute)
MORVIK_HOST_ACTIVATION(HardSwishCompute)
MORVIK_HOST_ACTIVATION(ReciprocalCompute)
MORVIK_HOST_ACTIVATION(AbsCompute)
MORVIK_HOST_ACTIVATION(ThresholdedReluCompute)
MORVIK_HOST_ACTIVATION(EluCompute)
MORVIK_HOST_ACTIVATION(SoftplusCompute)
#undef MORVIK_HOST_ACTIVATION

// The twenty rows, in their stated order, for the activation unit's table.
void RegisterHostActivations();

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
