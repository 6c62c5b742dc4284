// ARM float kernels of the activation operators "relu", "leaky_relu",
// "prelu", "sigmoid", "tanh", "relu6", "thresholded_relu" and "elu". Each run
// sizes Out (its dims are X's, set by the operator), and calls one routine of
// backends/arm/math/activation/activation_fp32.h on the element count of X, split into as
// many chunks as the context has threads.
//
// relu6 clips at the operator's "threshold" (relu6_threshold, 6 by
// default). prelu checks its input (rank 2 or more: outer x channels x
// inner) and its slopes (bound float data of 1 value for mode "all", one per
// channel for "channel", one per element otherwise) before reading them.
#pragma once

#include "core/kernel.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct ActivationParam;
}  // namespace operators
namespace kernels {
namespace arm {

using ActivationKernel = ArmKernel<operators::ActivationParam>;

template <PrecisionType P>
class ReluCompute : public ActivationKernel {
 public:
  void Run() override;
};

class LeakyReluCompute : public ActivationKernel {
 public:
  void Run() override;
};

template <PrecisionType P>
class PReluCompute : public ActivationKernel {
 public:
  void Run() override;
};

class SigmoidCompute : public ActivationKernel {
 public:
  void Run() override;
};

template <PrecisionType P>
class TanhCompute : public ActivationKernel {
 public:
  void Run() override;
};

class Relu6Compute : public ActivationKernel {
 public:
  void Run() override;
};

class ThresholdedReluCompute : public ActivationKernel {
 public:
  void Run() override;
};

class EluCompute : public ActivationKernel {
 public:
  void Run() override;
};

extern template class ReluCompute<PrecisionType::kFloat>;
extern template class PReluCompute<PrecisionType::kFloat>;
extern template class TanhCompute<PrecisionType::kFloat>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
