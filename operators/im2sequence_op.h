// "im2sequence": Out [N x out_h x out_w, C x kh x kw], one row per window
// position of each image of X [N, C, H, W]. CheckShape refuses negative
// paddings.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/im2sequence.h"

namespace morvik {
namespace zent {
namespace operators {

class Im2SequenceOp : public OpWithParam<Im2SequenceParam> {
 public:
  explicit Im2SequenceOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "im2suquence"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
