// is_empty: a one-element result telling whether X holds no elements.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/tensor_info.h"

namespace morvik {
namespace zent {
namespace operators {

class IsEmptyOp : public OpWithParam<IsEmptyParam> {
 public:
  explicit IsEmptyOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "binary logical"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
