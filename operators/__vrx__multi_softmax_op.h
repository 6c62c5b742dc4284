// "__vrx__multi_softmax": the accelerator's softmax over the pieces of the
// input split along dimension 1. No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/vrx_sequence.h"

namespace morvik {
namespace zent {
namespace operators {

class VRXMultiSoftmaxOp : public OpWithParam<VRXMultiSoftmaxParam> {
 public:
  explicit VRXMultiSoftmaxOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "VRXMultiSoftmax"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
