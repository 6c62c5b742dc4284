// "bmm": the batched product of two rank-3 tensors, {B, M, K} x {B, K, N}.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/dense.h"

namespace morvik {
namespace zent {
namespace operators {

class BmmOpZent : public OpWithParam<BmmParam> {
 public:
  explicit BmmOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "bmm"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  // No watched input: the shapes are inferred on every run.
  bool UsesShapeCache() const override { return true; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
