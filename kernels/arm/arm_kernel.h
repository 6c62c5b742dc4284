// The shape every ARM kernel class shares, as host_kernel.h is for host
// kernels.
//
// Bases: an ARM kernel derives ArmKernel<ParamT, P, L>, which is
// KernelZent<kARM, P, L> (and so KernelBase) with a typed Param() added and
// nothing else: everything a kernel holds lives in KernelBase.
//
// Creator: RegisterArmKernel<K>(op_type, alias, bindings) registers one row
// under K's own (kARM, P, L), so a row states only the op type, the alias
// and the bindings; ArmTensor(P, L) gives a binding type, by default the
// fp32 NCHW tensor most rows declare. The row order within a unit's table is
// the stated order of the op type's kernels (core/kernel_registry.h).
//
//   class PoolCompute : public ArmKernel<operators::PoolParam> {
//    public:
//     void Run() override;
//   };
//   MORVIK_REGISTER_KERNELS(pool_compute) {
//     RegisterArmKernel<PoolCompute>("pool2d", "def", {ArmTensor(), ArmTensor()});
//   }
#pragma once

#include <initializer_list>
#include <string>

#include "core/kernel.h"
#include "core/kernel_registry.h"
#include "core/types.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <typename ParamT, PrecisionType P = PrecisionType::kFloat,
          DataLayoutType L = DataLayoutType::kNCHW>
class ArmKernel : public KernelZent<TargetType::kARM, P, L> {
 public:
  using ParamType = ParamT;

  // The kernel's record, the one type its parameter holder may hold.
  ParamT& Param() { return KernelBase::Param<ParamT>(); }
};

// An ARM tensor binding type of a registration row.
inline KernelBindingType ArmTensor(PrecisionType precision = PrecisionType::kFloat,
                                   DataLayoutType layout = DataLayoutType::kNCHW) {
  return TensorTypeOf(TargetType::kARM, precision, layout);
}

// One registration row of KernelT under its own place.
template <typename KernelT>
void RegisterArmKernel(const std::string& op_type, const std::string& alias,
                       std::initializer_list<KernelBindingType> bindings) {
  RegisterKernel<KernelT>(op_type, KernelT::kTarget, KernelT::kPrecision, KernelT::kLayout, alias,
                          bindings);
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
