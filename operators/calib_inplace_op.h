// calib_inplace: a calibration whose output is its input tensor. No kernel
// serves it.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/quantize.h"

namespace morvik {
namespace zent {
namespace operators {

class CalibInplaceOpZent : public OpZent {
 public:
  explicit CalibInplaceOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override { return true; }
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "calibInplace"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool AttachImpl(const OpDescAPI& op_desc, Scope* scope) override;

  const CalibInplaceParam& param() const { return param_; }

 private:
  CalibInplaceParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
