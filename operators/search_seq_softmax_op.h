// "search_seq_softmax": a softmax over each sequence's rows, along axis 1.
// No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/softmax.h"

namespace morvik {
namespace zent {
namespace operators {

class SearchSeqSoftmaxOp : public OpWithParam<SoftmaxParam> {
 public:
  explicit SearchSeqSoftmaxOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "search_seq_softmax_op"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
