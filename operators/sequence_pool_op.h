// "sequence_pool": one row per sequence of X's last LoD level, pooled by
// "pooltype".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sequence.h"

namespace morvik {
namespace zent {
namespace operators {

class SequencePoolOp : public OpWithParam<SequencePoolParam> {
 public:
  explicit SequencePoolOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "sequence_pool"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
