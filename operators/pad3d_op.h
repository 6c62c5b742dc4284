// pad3d: pads depth, height and width of a 5-D tensor, the amounts from the attribute "paddings" or
// the "Paddings" tensor.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/pad.h"

namespace morvik {
namespace zent {
namespace operators {

class Pad3dOpZent : public OpWithParam<Pad2dParam> {
 public:
  explicit Pad3dOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "pad3d"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
