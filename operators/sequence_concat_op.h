// "sequence_concat": sequence batches concatenated sequence by sequence. No
// kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/search.h"

namespace morvik {
namespace zent {
namespace operators {

class SequenceConcatOp : public OpWithParam<SequenceConcatParam> {
 public:
  explicit SequenceConcatOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  std::string OpDebugName() const override { return "sequence_concat"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
