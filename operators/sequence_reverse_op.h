// "sequence_reverse": each sequence of X in reverse row order (output
// "Y"). No kernel is registered for it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sequence.h"

namespace morvik {
namespace zent {
namespace operators {

class SequenceReverseOp : public OpWithParam<SequenceReverseParam> {
 public:
  explicit SequenceReverseOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "sequence_reverse"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
