// "gru_unit": one GRU step over a batch of projected inputs.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/recurrent.h"

namespace morvik {
namespace zent {
namespace operators {

class GRUUnitOpZent : public OpWithParam<GRUUnitParam> {
 public:
  explicit GRUUnitOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "GRUUnit"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
