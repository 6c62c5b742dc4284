// ARM float kernels of the activation operators "relu", "leaky_relu",
// "prelu", "sigmoid", "tanh", "relu6", "thresholded_relu", "elu", then
// "relu_clipped", "swish", "log", "exp", "floor", "hard_sigmoid", "sqrt",
// "rsqrt", "square", "hard_swish", "reciprocal", "abs", "gelu", "erf",
// "sign" (on SignParam), "softplus" and "mish". Each run
// sizes Out (its dims are X's, set by the operator), and calls one routine of
// backends/arm/math/activation/activation_fp32.h on the element count of X, split into as
// many chunks as the context has threads. Each computes in place (Out may
// be X): every element is read before its place is written.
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
struct SignParam;
}  // namespace operators
namespace kernels {
namespace arm {

using ActivationKernel = ArmKernel<operators::ActivationParam>;

template <PrecisionType P>
class ReluCompute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

class LeakyReluCompute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

template <PrecisionType P>
class PReluCompute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

class SigmoidCompute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

template <PrecisionType P>
class TanhCompute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

class Relu6Compute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

class ThresholdedReluCompute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

class EluCompute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

// Activations with nothing of their own beyond the routine they call.
#define MORVIK_ARM_ACTIVATION(Name)                        \
  class Name : public ActivationKernel {                   \
   public:                                                 \
    void Run() override;                                   \
    bool ComputesInPlace() const override { return true; } \
  };
MORVIK_ARM_ACTIVATION(ReluClippedCompute)
MORVIK_ARM_ACTIVATION(SwishCompute)
MORVIK_ARM_ACTIVATION(LogCompute)
MORVIK_ARM_ACTIVATION(ExpCompute)
MORVIK_ARM_ACTIVATION(FloorCompute)
MORVIK_ARM_ACTIVATION(SqrtCompute)
MORVIK_ARM_ACTIVATION(RsqrtCompute)
MORVIK_ARM_ACTIVATION(SquareCompute)
MORVIK_ARM_ACTIVATION(ReciprocalCompute)
MORVIK_ARM_ACTIVATION(AbsCompute)
MORVIK_ARM_ACTIVATION(GeluCompute)
#undef MORVIK_ARM_ACTIVATION

template <PrecisionType P>
class HardSigmoidCompute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

template <PrecisionType P>
class HardSwishCompute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

template <typename T>
class ErfCompute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

template <typename T>
class SignCompute : public ArmKernel<operators::SignParam> {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

template <typename T>
class SoftPlusCompute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

template <typename T>
class MishCompute : public ActivationKernel {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

extern template class ReluCompute<PrecisionType::kFloat>;
extern template class PReluCompute<PrecisionType::kFloat>;
extern template class TanhCompute<PrecisionType::kFloat>;
extern template class HardSigmoidCompute<PrecisionType::kFloat>;
extern template class HardSwishCompute<PrecisionType::kFloat>;
extern template class ErfCompute<float>;
extern template class SignCompute<float>;
extern template class SoftPlusCompute<float>;
extern template class MishCompute<float>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
