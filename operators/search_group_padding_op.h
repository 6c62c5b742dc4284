// The group padding of LoD text batches ("search_group_padding"): shapes
// only, no kernel.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/search_group_padding.h"

namespace morvik {
namespace zent {
namespace operators {

class SearchGroupPaddingOp : public OpWithParam<SearchGroupPaddingParam> {
 public:
  explicit SearchGroupPaddingOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "search_group_padding"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
