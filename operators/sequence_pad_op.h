// "sequence_pad": a LoD batch padded to [sequences, padded length, step]
// plus the length of every sequence.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/sequence.h"

namespace morvik {
namespace zent {
namespace operators {

class SequencePadOp : public OpWithParam<SequencePadParam> {
 public:
  explicit SequencePadOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "sequence_pad"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
