// "__vrx__multi_encoder": the accelerator's stack of encoder layers, with
// an optional packed batch and first-token slice.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/vrx.h"

namespace morvik {
namespace zent {
namespace operators {

class VRXMultiEncoderOp : public OpWithParam<VRXMultiEncoderParam> {
 public:
  explicit VRXMultiEncoderOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "MultiEncoder"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
