// "instance_norm": per-channel normalisation of each sample with optional scale, bias and a fused
// activation.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/norm.h"

namespace morvik {
namespace zent {
namespace operators {

class InstanceNormOp : public OpWithParam<InstanceNormParam> {
 public:
  explicit InstanceNormOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "instance_norm"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
