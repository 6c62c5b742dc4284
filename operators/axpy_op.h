// "axpy": Out = Scale[n][c] * X + Bias, Scale [N, C], X and Bias of equal
// dims [N, C, ...].
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/affine.h"

namespace morvik {
namespace zent {
namespace operators {

class AxpyOpZent : public OpWithParam<AxpyParam> {
 public:
  explicit AxpyOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "axpy"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
