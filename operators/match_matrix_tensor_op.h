// "match_matrix_tensor": a bilinear match between the sequences of two
// inputs through a three-dimensional weight.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/search.h"

namespace morvik {
namespace zent {
namespace operators {

class MatchMatrixTensorOpZent : public OpWithParam<MatchMatrixTensorParam> {
 public:
  explicit MatchMatrixTensorOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "match_matrix_tensor"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
