// The shape every host kernel class shares.
//
// Bases: a host kernel derives HostKernel<ParamT, P, L>, which is
// KernelZent<kHost, P, L> (and so KernelBase) with nothing added: no data
// members, no further virtual operation. Everything a kernel holds lives in
// KernelBase: the owned context, the parameter copy, the op type and alias
// and the first-launch flag. PrepareForRun, ReInitWhenNeeded, AuxObject and
// doc keep the KernelBase defaults unless a kernel says otherwise.
//
// Name: KernelZent's "op_type:host/precision/layout" with the op type the
// creator recorded, so the kernel created for "flatten2" from the reshape
// class names itself flatten2:host/any/any.
//
// Creator: RegisterHostKernel<K>(op_type, alias, bindings) registers one row
// under K's own (kHost, P, L); its creator allocates a K, records op type and
// alias and leaves the first-launch flag set. A class serving several op
// types is registered once per op type, each row recording its own type.
// After the row the declared binding types are fetched (HostTensor(P, L)).
//
// Run, which every kernel class provides: (1) reads the parameter copy with
// Param(), as ParamT (an empty holder or another type is fatal through
// Any::check_type); (2) takes its inputs and outputs from the record, the
// output dims having been set by the operator's shape inference; (3) obtains
// output storage with mutable_data<T> (which records T's precision) or makes
// an output share or copy another tensor, then computes.
//
//   class FeedCompute : public HostKernel<operators::FeedParam> {
//    public:
//     void Run() override;
//   };
//   void FeedCompute::Run() {
//     auto& param = Param();
//     ...
//   }
//   MORVIK_REGISTER_KERNELS(feed_compute) {
//     RegisterHostKernel<FeedCompute>("feed", "def", {HostTensor(kAny, kNCHW), ...});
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
namespace host {

template <typename ParamT, PrecisionType P = PrecisionType::kAny,
          DataLayoutType L = DataLayoutType::kAny>
class HostKernel : public KernelZent<TargetType::kHost, P, L> {
 public:
  using ParamType = ParamT;

 protected:
  // The kernel's record, the one type its parameter holder may hold.
  ParamT& Param() { return KernelBase::Param<ParamT>(); }
};

// A host tensor binding type of a registration row.
inline KernelBindingType HostTensor(PrecisionType precision = PrecisionType::kAny,
                                    DataLayoutType layout = DataLayoutType::kAny) {
  return TensorTypeOf(TargetType::kHost, precision, layout);
}

// One registration row of KernelT under its own place.
template <typename KernelT>
void RegisterHostKernel(const std::string& op_type, const std::string& alias,
                        std::initializer_list<KernelBindingType> bindings) {
  RegisterKernel<KernelT>(op_type, KernelT::kTarget, KernelT::kPrecision, KernelT::kLayout, alias,
                          bindings);
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
