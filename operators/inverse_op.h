// "inverse": the inverse of every square matrix in the last two dims.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/norm.h"

namespace morvik {
namespace zent {
namespace operators {

class InverseOpZent : public OpWithParam<InverseParam> {
 public:
  explicit InverseOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "inverse"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
