// "transpose" and "transpose2": permute the axes of a tensor; the second
// form can also record the input shape in "XShape".
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace operators {

class TransposeOp : public OpZent {
 public:
  explicit TransposeOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "transpose"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }

  const TransposeParam& param() const { return param_; }

 private:
  TransposeParam param_;
};

class Transpose2Op : public OpZent {
 public:
  explicit Transpose2Op(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "transpose2"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const TransposeParam& param() const { return param_; }

 private:
  TransposeParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
