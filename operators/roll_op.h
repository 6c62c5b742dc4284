// "roll": X rotated along axes by shifts, through the shape cache.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace operators {

class RollOp : public OpWithParam<RollParam> {
 public:
  explicit RollOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  // Out takes X's precision.
  bool InferType() override;
  bool UsesShapeCache() const override { return true; }
  std::string OpDebugName() const override { return "roll"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
