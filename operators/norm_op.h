// "norm" (every line along an axis divided by its L2 norm) and "p_norm"
// (every line, or the whole tensor, reduced to its p-norm).
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/norm.h"

namespace morvik {
namespace zent {
namespace operators {

class NormOp : public OpWithParam<NormParam> {
 public:
  explicit NormOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "norm"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

class PNormOpZent : public OpWithParam<PNormParam> {
 public:
  explicit PNormOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "p_norm"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
