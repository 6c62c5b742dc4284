// "__vrx__fc": the accelerator's fully connected layer with optional 8- or
// 16-bit integer settings. No kernel of this library runs it.
#pragma once

#include <string>

#include "core/kernel.h"
#include "core/op_zent.h"
#include "operators/params/vrx.h"

namespace morvik {
namespace zent {
namespace operators {

// An in_num_col_dims of -1 flattens at the last dimension of each run's
// input; the record keeps -1.
class VRXFcOp : public OpZent {
 public:
  explicit VRXFcOp(const std::string& type) : OpZent(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "VRXFc"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  const VRXFcParam& param() const { return param_; }

 private:
  VRXFcParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
