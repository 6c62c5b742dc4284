// "sequence_arithmetic" and "search_seq_arithmetic" (one class): X op Y over
// 2-D sequence batches. No kernel of this library runs them.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/search.h"

namespace morvik {
namespace zent {
namespace operators {

class SequenceArithmeticOp : public OpWithParam<SequenceArithmeticParam> {
 public:
  explicit SequenceArithmeticOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "sequence_arithmetic"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
