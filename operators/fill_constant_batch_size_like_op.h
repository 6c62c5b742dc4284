// "fill_constant_batch_size_like": a tensor of one value shaped by the
// attribute "shape", one extent of which is the batch size of another tensor.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace operators {

class FillConstantBatchSizeLikeOp : public OpWithParam<FillConstantBatchSizeLikeParam> {
 public:
  explicit FillConstantBatchSizeLikeOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override { return true; }
  std::string OpDebugName() const override { return "fill_constant_batch_size_like"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
