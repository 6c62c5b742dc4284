// "__vrx__softmax_topk": the accelerator's softmax followed by the K
// largest values and their positions. No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/vrx.h"

namespace morvik {
namespace zent {
namespace operators {

class VRXSoftmaxTopkOp : public OpWithParam<VRXSoftmaxTopkParam> {
 public:
  explicit VRXSoftmaxTopkOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "VRXSoftmaxTopk"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
