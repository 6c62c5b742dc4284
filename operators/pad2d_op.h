// pad2d: pads the two spatial axes of an NCHW or NHWC tensor, the amounts
// from the attribute "paddings" or, with variable paddings, from the
// "Paddings" tensor.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/pad.h"

namespace morvik {
namespace zent {
namespace operators {

class Pad2dOpZent : public OpZent {
 public:
  explicit Pad2dOpZent(const std::string& type);

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "pad2d"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const Pad2dParam& param() const { return param_; }

 private:
  Pad2dParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
