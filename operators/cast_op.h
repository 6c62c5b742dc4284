// cast: converts elements between the types named by "in_dtype" and
// "out_dtype" (variable-type codes); the kernel does the conversion and
// sets the output's precision.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/cast.h"

namespace morvik {
namespace zent {
namespace operators {

class CastOp : public OpZent {
 public:
  explicit CastOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "cast"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const CastParam& param() const { return param_; }

 private:
  CastParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
