// "lrn": local response normalisation across channels.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/norm.h"

namespace morvik {
namespace zent {
namespace operators {

class LrnOpZent : public OpWithParam<LrnParam> {
 public:
  explicit LrnOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "lrn"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
