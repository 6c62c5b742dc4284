// "sum": the element-wise sum of a list of tensors; Out takes the dims and
// LoD of the first, or is the first ("inplace").
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/elementwise.h"

namespace morvik {
namespace zent {
namespace operators {

class SumOpZent : public OpWithParam<SumParam> {
 public:
  explicit SumOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "Sum"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
