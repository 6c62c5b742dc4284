// expand_as: tiles a tensor to the shape of "target_tensor".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace operators {

class ExpandAsOpZent : public OpWithParam<ExpandAsParam> {
 public:
  explicit ExpandAsOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "expand_as"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
