// "attention_padding_mask" and "search_attention_padding_mask" (one class):
// masks the positions of X that Y's padding marks.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/search.h"

namespace morvik {
namespace zent {
namespace operators {

class AttentionPaddingMaskOp : public OpWithParam<AttentionPaddingMaskParam> {
 public:
  explicit AttentionPaddingMaskOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "attention_padding_mask"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
