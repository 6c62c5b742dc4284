// lod_reset: a copy of X with new LoD offsets, from Y or from "target_lod".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/tensor_array.h"

namespace morvik {
namespace zent {
namespace operators {

class LodResetOp : public OpWithParam<LodResetParam> {
 public:
  explicit LodResetOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override;
  std::string OpDebugName() const override { return "lod_reset"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
