// "sequence_pool_concat": every input pooled per sequence, the pooled rows
// side by side. No kernel is registered for it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sequence.h"

namespace morvik {
namespace zent {
namespace operators {

class SequencePoolConcatOp : public OpWithParam<SequencePoolConcatParam> {
 public:
  explicit SequencePoolConcatOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "sequence_pool_concat"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
