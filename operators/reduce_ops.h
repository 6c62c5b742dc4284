// reduce_sum, reduce_prod, reduce_max, reduce_min, reduce_all, reduce_any,
// reduce_mean: one class; the kernel registered under each type reduces.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace operators {

class ReduceOp : public OpZent {
 public:
  explicit ReduceOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "reduce"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const ReduceParam& param() const { return param_; }

 private:
  ReduceParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
