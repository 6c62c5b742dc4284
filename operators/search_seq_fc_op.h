// "search_seq_fc": a fully connected layer over the rows of a sequence
// batch. No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/search.h"

namespace morvik {
namespace zent {
namespace operators {

class SearchSeqFcOpZent : public OpWithParam<SearchSeqFcParam> {
 public:
  explicit SearchSeqFcOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "search_seq_fc"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
