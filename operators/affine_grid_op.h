// "affine_grid": a batch of 2x3 affine matrices to a sampling grid
// [N, H, W, 2].
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/affine.h"

namespace morvik {
namespace zent {
namespace operators {

class AffineGridOpZent : public OpZent {
 public:
  explicit AffineGridOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "affine_grid"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;

 private:
  AffineGridParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
