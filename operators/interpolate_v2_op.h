// "bilinear_interp_v2" and "nearest_interp_v2": as the first version
// (interpolate_op.h), with one scale factor per spatial axis.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/op_params.h"

namespace morvik {
namespace zent {
namespace operators {

class InterpolateV2Op : public OpZent {
 public:
  explicit InterpolateV2Op(const std::string& type);

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "interpolate"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;

 private:
  InterpolateParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
