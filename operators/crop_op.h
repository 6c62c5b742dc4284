// crop: the box of X at the offsets with Out's shape, which the reference
// input Y or the "shape" attribute gives.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/slice.h"

namespace morvik {
namespace zent {
namespace operators {

class CropOpZent : public OpZent {
 public:
  explicit CropOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "crop"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const CropParam& param() const { return param_; }

 private:
  CropParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
