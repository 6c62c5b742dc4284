// "topk_pooling": the top_k largest values of each feature map. No kernel of
// this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/search.h"

namespace morvik {
namespace zent {
namespace operators {

class TopkPoolingOp : public OpWithParam<TopkPoolingParam> {
 public:
  explicit TopkPoolingOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "topk_pooling"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
