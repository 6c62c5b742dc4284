// "matmul": the product of the last two dimensions of two operands, either
// optionally transposed, with the batch dimensions of the operand of higher
// rank.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/dense.h"

namespace morvik {
namespace zent {
namespace operators {

class MatMulOpZent : public OpZent {
 public:
  explicit MatMulOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "matmul"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }

  const MatMulParam& param() const { return param_; }

 private:
  MatMulParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
