// pad2d: pads the two spatial axes of an NCHW or NHWC tensor, the amounts
// from the attribute "paddings" or, with variable paddings, from the
// "Paddings" tensor.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/pad.h"

namespace morvik {
namespace zent {
namespace operators {

class Pad2dOpZent : public OpWithParam<Pad2dParam> {
 public:
  explicit Pad2dOpZent(const std::string& type);

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "pad2d"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
