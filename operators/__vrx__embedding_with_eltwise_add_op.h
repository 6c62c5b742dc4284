// "__vrx__embedding_with_eltwise_add": the accelerator's sum of one
// embedding lookup per table. No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/vrx.h"

namespace morvik {
namespace zent {
namespace operators {

class VRXEmbeddingWithEltwiseAddOp : public OpWithParam<VRXEmbeddingWithEltwiseAddParam> {
 public:
  explicit VRXEmbeddingWithEltwiseAddOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "EmbeddingWithEltwiseAdd"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
