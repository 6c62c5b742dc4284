// select_input: the candidate of X that the first element of Mask names.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/tensor_array.h"

namespace morvik {
namespace zent {
namespace operators {

class SelectInputOpZent : public OpWithParam<SelectInputParam> {
 public:
  explicit SelectInputOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "selectInput"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
