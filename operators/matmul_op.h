// "matmul": the product of the last two dimensions of two operands, either
// optionally transposed, with the batch dimensions of the operand of higher
// rank.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/dense.h"

namespace morvik {
namespace zent {
namespace operators {

class MatMulOpZent : public OpWithParam<MatMulParam> {
 public:
  explicit MatMulOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "matmul"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
