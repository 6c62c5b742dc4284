// "search_fc": a fully connected layer with an optional fused ReLU. No
// kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/search.h"

namespace morvik {
namespace zent {
namespace operators {

class SearchFcOpZent : public OpWithParam<SearchFcParam> {
 public:
  explicit SearchFcOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "search_fc"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
