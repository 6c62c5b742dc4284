// reverse: a tensor mirrored along "axis", or a tensor array in reverse order.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace operators {

class ReverseOpZent : public OpWithParam<ReverseParam> {
 public:
  explicit ReverseOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "reverse"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
