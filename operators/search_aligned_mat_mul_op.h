// "search_aligned_mat_mul": a matrix product per pair of sequences of equal
// length. No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/dense.h"

namespace morvik {
namespace zent {
namespace operators {

class SearchAlignedMatMulOpZent : public OpWithParam<MatMulParam> {
 public:
  explicit SearchAlignedMatMulOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "search_aligned_mat_mul"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
