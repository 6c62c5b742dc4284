// "sequence_expand_as": row i of X repeated for every row of sequence i of
// Y; Out takes Y's LoD.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sequence.h"

namespace morvik {
namespace zent {
namespace operators {

class SequenceExpandAsOpZent : public OpWithParam<SequenceExpandAsParam> {
 public:
  explicit SequenceExpandAsOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "sequence_expand_as"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
