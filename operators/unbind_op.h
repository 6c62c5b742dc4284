// unbind: x cut along "axis" into the outputs of "Out", each without the
// axis. Shape inference makes its own copy of a negative axis
// non-negative; the kernels keep the model's value and normalise it
// themselves. More outputs than the axis extent is fatal (fewer are
// allowed: they take the leading slices).
#pragma once

#include <string>

#include "core/kernel.h"
#include "core/op_zent.h"
#include "operators/params/concat_split.h"

namespace morvik {
namespace zent {
namespace operators {

class UnbindOp : public OpZent {
 public:
  explicit UnbindOp(const std::string& type) : OpZent(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "unbind"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  const UnbindParam& param() const { return param_; }

 private:
  UnbindParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
