// "sequence_softmax": Out shaped like X; the kernel takes the softmax inside
// each sequence of X's LoD.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/softmax.h"

namespace morvik {
namespace zent {
namespace operators {

class SequenceSoftmaxOp : public OpWithParam<SequenceSoftmaxParam> {
 public:
  explicit SequenceSoftmaxOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "im2suquence"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
