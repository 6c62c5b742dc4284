// The base of an operator that owns one parameter record: it holds the
// record, reads it out through param() and gives every candidate kernel its
// own copy. A derived operator declares only what is its own:
//
//   class SoftmaxOp : public OpWithParam<SoftmaxParam> {
//    public:
//     explicit SoftmaxOp(const std::string& type) : OpWithParam(type) {}
//     bool CheckShape() const override;
//     bool InferShapeImpl() const override;
//     std::string OpDebugName() const override { return "softmax"; }
//     using OpZent::AttachImpl;
//     bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
//   };
//
// AttachImpl fills param_ through the helpers of operators/op_binding.h.
#pragma once

#include <string>

#include "core/kernel.h"
#include "core/op_zent.h"

namespace morvik {
namespace zent {
namespace operators {

template <typename ParamT>
class OpWithParam : public OpZent {
 public:
  using ParamType = ParamT;

  explicit OpWithParam(const std::string& type) : OpZent(type) {}

  // The kernel's copy is the record itself; shared members (the
  // convolution's paddings) stay shared with it.
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }

  const ParamT& param() const { return param_; }

 protected:
  ParamT param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
