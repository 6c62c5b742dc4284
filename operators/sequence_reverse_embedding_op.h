// "sequence_reverse_embedding": rows of W looked up by the ids of each
// sequence of Ids in reverse order. No kernel is registered for it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/lookup_table.h"

namespace morvik {
namespace zent {
namespace operators {

class SequenceReverseEmbeddingOp : public OpWithParam<LookupTableParam> {
 public:
  explicit SequenceReverseEmbeddingOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "sequence_reverse_embedding"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
