// "gru": a GRU over the LoD sequences of a batch of projected inputs, with
// float or int8 weights.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/recurrent.h"

namespace morvik {
namespace zent {
namespace operators {

class GRUOpZent : public OpWithParam<GRUParam> {
 public:
  explicit GRUOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "GRU"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
