// The modulated deformable convolution operator ("deformable_conv").
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/deformable_conv.h"

namespace morvik {
namespace zent {
namespace operators {

class DeformableConvOpZent : public OpWithParam<DeformableConvParam> {
 public:
  explicit DeformableConvOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  // Differs from the registered type, "deformable_conv", so it does not serve as a lookup key.
  std::string OpDebugName() const override { return "DeformableConv2d"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  // InferShapeImpl reads dims, LoD and attributes but no tensor contents, so the same inputs of
  // these kinds give the same output shape.
  bool UsesShapeCache() const override { return true; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
