// "matmul_v2": alpha x op(X) x op(Y), op transposing the last two dims when
// trans_x / trans_y is set, over the batch dims of the operand of higher
// rank; a 1-D X is a row vector, a 1-D Y a column vector, both dropped from
// the result ([K] x [K] gives [1]).
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/dense.h"

namespace morvik {
namespace zent {
namespace operators {

class MatMulV2OpZent : public OpWithParam<MatMulParam> {
 public:
  explicit MatMulV2OpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "matmul_v2"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
