// "tril_triu": the lower or upper triangle of the last two dimensions.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/tril_triu.h"

namespace morvik {
namespace zent {
namespace operators {

class TrilTriuOp : public OpWithParam<TrilTriuParam> {
 public:
  explicit TrilTriuOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "tril_triu"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
