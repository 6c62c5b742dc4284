// "affine_channel": per-channel scale and bias of a 4-D tensor.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/affine.h"

namespace morvik {
namespace zent {
namespace operators {

class AffineChannelOpZent : public OpWithParam<AffineChannelParam> {
 public:
  explicit AffineChannelOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "affine_channel"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
